#include "tests/storage/pdb_manager/host_side.h"

#include <windows.h>

#include <fstream>
#include <iterator>
#include <random>

namespace pdbtest {

namespace {

std::wstring wide(const std::string& text) { return std::wstring(text.begin(), text.end()); }

std::string host_of(const std::wstring& z_path) {
  std::string host;
  for (wchar_t c : z_path.substr(2)) host += c == L'\\' ? '/' : static_cast<char>(c);
  return host;
}

std::string read_text(const std::wstring& path) {
  std::ifstream in(path.c_str(), std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The machine's /tmp is shared by every prefix, and process ids are counted by each
// prefix's wineserver, so two test suites side by side give out the same ones: a random
// part keeps their names apart.
std::wstring scratch_name(const wchar_t* prefix) {
  static int sequence = 0;
  static const unsigned run = std::random_device()();
  return std::wstring(L"Z:\\tmp\\") + prefix + std::to_wstring(GetCurrentProcessId()) + L"-" +
         std::to_wstring(run) + L"-" + std::to_wstring(++sequence) + L"-" + std::to_wstring(GetTickCount());
}

}  // namespace

HostFolder::HostFolder() : path_(scratch_name(L"kz-pdbh-")), host_(host_of(path_)) {
  CreateDirectoryW(path_.c_str(), nullptr);
}

// Mounts first: a mount left in place would keep the folder (and a disk) alive.
HostFolder::~HostFolder() {
  run_on_host("grep -o ' " + host_ + "[^ ]*' /proc/mounts | sort -r | while read m; do umount -l \"$m\"; done; rm -rf '" +
              host_ + "'");
}

// Wine starts host programs without waiting for them, so the script says it is
// done by leaving its status in a file, written whole under another name first.
int run_on_host(const std::string& script, std::string* output) {
  std::wstring base = scratch_name(L"kz-host-");
  std::string host = host_of(base);
  {
    std::ofstream file((base + L".sh").c_str(), std::ios::binary);
    file << "(\n" << script << "\n) > '" << host << ".out' 2>&1\necho $? > '" << host << ".tmp'\nmv '" << host
         << ".tmp' '" << host << ".status'\n";
  }
  std::wstring command = L"Z:\\bin\\sh " + wide(host) + L".sh";
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  if (!CreateProcessW(nullptr, &command[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process)) {
    DeleteFileW((base + L".sh").c_str());
    return -1;
  }
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  std::wstring status_file = base + L".status";
  DWORD start = GetTickCount();
  while (GetFileAttributesW(status_file.c_str()) == INVALID_FILE_ATTRIBUTES && GetTickCount() - start < 60000) Sleep(5);
  std::string status = read_text(status_file);
  if (output) *output = read_text(base + L".out");
  for (const wchar_t* suffix : {L".sh", L".out", L".status"}) DeleteFileW((base + suffix).c_str());
  return status.empty() ? -1 : std::atoi(status.c_str());
}

}  // namespace pdbtest
