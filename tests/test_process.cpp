/*
 * Runs child processes with their output captured in temporary files, and supplies tests with
 * paths, quoting and registry lookups. run_process gives the child inheritable file handles, waits
 * for it, closes its own copies and then reads the files back. Because the output goes to files
 * and not pipes, a child can write a lot without blocking while the parent only waits.
 */
#include "tests/test_process.h"

#include <objbase.h>

namespace kztest {

namespace {

// A temporary file that a child process inherits as one of its standard streams.
class CapturedStream {
 public:
  explicit CapturedStream(const wchar_t* tag) {
    WCHAR folder[MAX_PATH];
    GetTempPathW(MAX_PATH, folder);
    GetTempFileNameW(folder, tag, 0, path_);
    // The TRUE makes the handle inheritable; together with the TRUE passed to CreateProcessW it
    // lets the child use it.
    SECURITY_ATTRIBUTES inherit{sizeof(inherit), nullptr, TRUE};
    handle_ = CreateFileW(path_, GENERIC_WRITE, FILE_SHARE_READ, &inherit, CREATE_ALWAYS, 0, nullptr);
  }
  ~CapturedStream() {
    // The handle was opened without delete sharing, so the file can't be deleted while it is open.
    close();
    DeleteFileW(path_);
  }
  CapturedStream(const CapturedStream&) = delete;
  CapturedStream& operator=(const CapturedStream&) = delete;
  HANDLE handle() const { return handle_; }
  void close() {
    if (handle_ != INVALID_HANDLE_VALUE) CloseHandle(handle_);
    // Resetting the handle lets the destructor call close again after run_process already has.
    handle_ = INVALID_HANDLE_VALUE;
  }
  std::string text() const {
    std::string bytes;
    // Write sharing lets this open succeed even if another process still holds an inherited write
    // handle.
    HANDLE file =
        CreateFileW(path_, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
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

std::wstring program_folder() {
  WCHAR path[MAX_PATH];
  DWORD n = GetModuleFileNameW(nullptr, path, MAX_PATH);
  std::wstring folder(path, n);
  // The last separator is kept, so callers append a file name directly.
  return folder.substr(0, folder.find_last_of(L"\\/") + 1);
}

std::wstring source_path(const std::wstring& relative) {
  WCHAR source[MAX_PATH] = {};
  GetEnvironmentVariableW(L"KZ_SOURCE_DIR", source, MAX_PATH);
  // With KZ_SOURCE_DIR set to /src, "a/b" becomes Z:\src\a\b.
  std::wstring path = std::wstring(L"Z:") + source + L"/" + relative;
  for (WCHAR& c : path) {
    if (c == L'/') c = L'\\';
  }
  return path;
}

std::wstring quoted(const std::wstring& text) { return L"\"" + text + L"\""; }

ProcessResult run_process(const std::wstring& commandLine, ErrorStream errors, DWORD timeoutMs) {
  CapturedStream output(L"out");
  CapturedStream error_output(L"err");
  STARTUPINFOW startup{};
  startup.cb = sizeof(startup);
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
  startup.hStdOutput = output.handle();
  // Using one handle for both streams gives them a shared file position, so their text appears in
  // the order written and result.errors stays empty.
  startup.hStdError = errors == ErrorStream::WithOutput ? output.handle() : error_output.handle();
  PROCESS_INFORMATION process{};
  ProcessResult result;
  // CreateProcessW may write into the command line, so it needs a modifiable copy.
  std::wstring command = commandLine;
  result.started =
      CreateProcessW(nullptr, command.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &process) != FALSE;
  if (!result.started) return result;
  result.finished = WaitForSingleObject(process.hProcess, timeoutMs) == WAIT_OBJECT_0;
  if (!result.finished) TerminateProcess(process.hProcess, 99);
  GetExitCodeProcess(process.hProcess, &result.exit_code);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  output.close();
  error_output.close();
  result.output = output.text();
  result.errors = error_output.text();
  return result;
}

bool class_key_exists(const std::wstring& key) {
  HKEY handle = nullptr;
  if (RegOpenKeyExW(HKEY_CLASSES_ROOT, key.c_str(), 0, KEY_READ, &handle) != ERROR_SUCCESS) return false;
  RegCloseKey(handle);
  return true;
}

std::wstring class_text(const std::wstring& key, const wchar_t* name) {
  WCHAR value[MAX_PATH] = {};
  DWORD bytes = sizeof(value);
  // A missing key or value, a value that isn't text and text too long for the buffer all give the
  // same "(missing)". A null name reads the key's default value.
  if (RegGetValueW(HKEY_CLASSES_ROOT, key.c_str(), name, RRF_RT_REG_SZ, nullptr, value, &bytes) != ERROR_SUCCESS) {
    return L"(missing)";
  }
  return value;
}

std::wstring guid_text(REFGUID guid) {
  // The text form has 38 characters with its braces, plus the closing zero.
  WCHAR text[40] = {};
  StringFromGUID2(guid, text, 40);
  return text;
}

}  // namespace kztest
