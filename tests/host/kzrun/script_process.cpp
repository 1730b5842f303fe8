#include "tests/host/kzrun/script_process.h"

#include <windows.h>

#include "tests/test_host.h"

namespace kztest {

namespace {

constexpr DWORD kScriptTimeoutMs = 60000;

// KZ_SOURCE_DIR is the Unix path of the sources, which Wine shows on drive Z.
std::wstring source_path(const std::wstring& relative) {
  WCHAR source[MAX_PATH] = {};
  GetEnvironmentVariableW(L"KZ_SOURCE_DIR", source, MAX_PATH);
  std::wstring path = std::wstring(L"Z:") + source + L"/" + relative;
  for (WCHAR& c : path) {
    if (c == L'/') c = L'\\';
  }
  return path;
}

std::wstring quoted(const std::wstring& text) { return L"\"" + text + L"\""; }

class CapturedStream {
 public:
  explicit CapturedStream(const wchar_t* tag) {
    WCHAR folder[MAX_PATH];
    GetTempPathW(MAX_PATH, folder);
    GetTempFileNameW(folder, tag, 0, path_);
    SECURITY_ATTRIBUTES inherit{sizeof(inherit), nullptr, TRUE};
    handle_ = CreateFileW(path_, GENERIC_WRITE, FILE_SHARE_READ, &inherit, CREATE_ALWAYS, 0, nullptr);
  }
  ~CapturedStream() {
    close();
    DeleteFileW(path_);
  }
  HANDLE handle() const { return handle_; }
  void close() {
    if (handle_ != INVALID_HANDLE_VALUE) CloseHandle(handle_);
    handle_ = INVALID_HANDLE_VALUE;
  }
  std::string text() const {
    std::string bytes;
    HANDLE file = CreateFileW(path_, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return bytes;
    char buffer[4096];
    DWORD done = 0;
    while (ReadFile(file, buffer, sizeof buffer, &done, nullptr) && done > 0) bytes.append(buffer, done);
    CloseHandle(file);
    return bytes;
  }

 private:
  WCHAR path_[MAX_PATH] = {};
  HANDLE handle_ = INVALID_HANDLE_VALUE;
};

}  // namespace

ScriptResult run_script(const std::wstring& script, const std::vector<std::wstring>& arguments) {
  return run_source_script(L"tests/host/kzrun/scripts/" + script, arguments);
}

ScriptResult run_source_script(const std::wstring& relative, const std::vector<std::wstring>& arguments) {
  std::wstring command = quoted(program_folder() + L"kzrun.exe") + L" " + quoted(source_path(relative));
  for (const std::wstring& argument : arguments) command += L" " + quoted(argument);
  CapturedStream output(L"out");
  CapturedStream errors(L"err");
  STARTUPINFOW startup{};
  startup.cb = sizeof(startup);
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
  startup.hStdOutput = output.handle();
  startup.hStdError = errors.handle();
  PROCESS_INFORMATION process{};
  ScriptResult result;
  if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &process)) {
    return result;
  }
  result.finished = WaitForSingleObject(process.hProcess, kScriptTimeoutMs) == WAIT_OBJECT_0;
  if (!result.finished) TerminateProcess(process.hProcess, 99);
  GetExitCodeProcess(process.hProcess, &result.exit_code);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  output.close();
  errors.close();
  result.output = output.text();
  result.errors = errors.text();
  return result;
}

}  // namespace kztest
