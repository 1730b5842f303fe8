/*
 * Runs outside programs and prepares what they and the tests need: registry values, a registered
 * module, scratch folders and a small database file. RegisteredModule ties the registration to its
 * own lifetime by running regsvr32 in a separate process, with the path of the registration
 * library placed in the registry first. ScratchFolder does the same for a folder on disk.
 */
#include "tests/host/class_server/registered_module.h"

#include <objbase.h>

namespace kztest {

namespace {

constexpr DWORD kProcessTimeoutMs = 90000;
const wchar_t kRuntimeKey[] = L"SOFTWARE\\Quorvex";

std::wstring temp_name(const wchar_t* tag) {
  wchar_t folder[MAX_PATH];
  wchar_t path[MAX_PATH];
  GetTempPathW(MAX_PATH, folder);
  // With 0 as the number, Windows picks an unused name and creates an empty file to reserve it.
  GetTempFileNameW(folder, tag, 0, path);
  return path;
}

// High byte first, whatever the byte order of the machine. Each cast keeps the low eight bits, so
// 0x0102 becomes 01 02.
void put_u16(std::string& out, uint32_t value) {
  out += static_cast<char>(value >> 8);
  out += static_cast<char>(value);
}

void put_u32(std::string& out, uint32_t value) {
  put_u16(out, value >> 16);
  put_u16(out, value & 0xFFFF);
}

void remove_tree(const std::wstring& folder) {
  WIN32_FIND_DATAW found;
  HANDLE search = FindFirstFileW((folder + L"\\*").c_str(), &found);
  if (search != INVALID_HANDLE_VALUE) {
    do {
      std::wstring name = found.cFileName;
      // Without this the recursion would re-enter the same folder or climb into its parent.
      if (name == L"." || name == L"..") continue;
      std::wstring path = folder + L"\\" + name;
      if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
        remove_tree(path);
      } else {
        DeleteFileW(path.c_str());
      }
    } while (FindNextFileW(search, &found));
    FindClose(search);
  }
  // Windows removes only empty folders, so this comes after the contents are gone and the search
  // is closed.
  RemoveDirectoryW(folder.c_str());
}

}  // namespace

ProcessResult run_program(const std::wstring& commandLine) {
  ProcessResult result = run_process(commandLine, ErrorStream::WithOutput, kProcessTimeoutMs);
  std::string output;
  for (char c : result.output) {
    if (c != '\r') output += c;
  }
  result.output = std::move(output);
  return result;
}

std::wstring script_host_path() {
  wchar_t folder[MAX_PATH] = {};
  if (GetSystemWow64DirectoryW(folder, MAX_PATH) > 0) {
    std::wstring wow = std::wstring(folder) + L"\\cscript.exe";
    if (GetFileAttributesW(wow.c_str()) != INVALID_FILE_ATTRIBUTES) return wow;
  }
  GetSystemDirectoryW(folder, MAX_PATH);
  return std::wstring(folder) + L"\\cscript.exe";
}

ProcessResult run_script_host(const std::wstring& script, const std::vector<std::wstring>& arguments) {
  std::wstring command = quoted(script_host_path()) + L" //nologo " + quoted(script);
  for (const std::wstring& argument : arguments) command += L" " + quoted(argument);
  return run_program(command);
}

DWORD run_regsvr32(const std::wstring& options, const std::wstring& dll) {
  ProcessResult result = run_program(L"regsvr32.exe " + options + L" " + quoted(dll));
  // A process that did not finish has no exit code to report; 99 is non-zero and so reads as a
  // failure.
  return result.finished ? result.exit_code : 99;
}

void set_registration_library(const std::wstring& path) {
  RegSetKeyValueW(HKEY_LOCAL_MACHINE, kRuntimeKey, L"pCOM", REG_SZ, path.c_str(),
                  static_cast<DWORD>((path.size() + 1) * sizeof(wchar_t)));
}

void clear_registration_library() { RegDeleteKeyValueW(HKEY_LOCAL_MACHINE, kRuntimeKey, L"pCOM"); }

RegisteredModule::RegisteredModule() {
  set_registration_library(program_folder() + L"kzregister.dll");
  register_result_ = run_regsvr32(L"/s", module_path());
  // Set even when regsvr32 failed, so the destructor still tries to undo whatever was registered.
  registered_ = true;
}

DWORD RegisteredModule::unregister() {
  // Cleared first, so the destructor does not unregister again. The library path is written anew
  // because it may have been changed or cleared since construction.
  registered_ = false;
  set_registration_library(program_folder() + L"kzregister.dll");
  return run_regsvr32(L"/s /u", module_path());
}

RegisteredModule::~RegisteredModule() {
  if (registered_) unregister();
  clear_registration_library();
}

ScratchFolder::ScratchFolder() {
  path_ = temp_name(L"kzs");
  // The reserved name exists as a file, and a folder of that name can be created only once it is
  // gone.
  DeleteFileW(path_.c_str());
  CreateDirectoryW(path_.c_str(), nullptr);
}

ScratchFolder::~ScratchFolder() { remove_tree(path_); }

void write_tiny_pdb(const std::wstring& pathWithoutExtension, const std::vector<TinyRecord>& records) {
  std::wstring base = pathWithoutExtension.substr(pathWithoutExtension.find_last_of(L"\\/") + 1);
  std::string image(base.begin(), base.end());
  // The name field is always 32 bytes: "tiny" is followed by 28 zeros, and a longer name is cut.
  image.resize(32, '\0');
  put_u16(image, 0);                              // attributes
  put_u16(image, 1);                              // version
  for (int i = 0; i < 6; ++i) put_u32(image, 0);  // dates, modification number, application and sort blocks
  put_u32(image, static_cast<uint32_t>(kTinyType));
  put_u32(image, static_cast<uint32_t>(kTinyCreator));
  put_u32(image, 0);  // unique id seed
  put_u32(image, 0);  // next record list
  put_u16(image, static_cast<uint32_t>(records.size()));
  // The header is 78 bytes, each index entry 8, and two filler bytes follow. With three records
  // the first one starts at 78 + 24 + 2 = 104.
  uint32_t offset = static_cast<uint32_t>(image.size() + 8 * records.size() + 2);
  std::string data;
  for (size_t i = 0; i < records.size(); ++i) {
    // The entry is written before its record is added, so the data size so far is the start of
    // this record. "alpha" takes 4 + 6 bytes, which puts the second record at 114.
    put_u32(image, offset + static_cast<uint32_t>(data.size()));
    put_u32(image, static_cast<uint32_t>(i + 1));  // attributes 0, unique id i + 1
    put_u32(data, static_cast<uint32_t>(records[i].number));
    data += records[i].text;
    data += '\0';
  }
  // The two filler bytes already counted in the offset; without them every record would lie two
  // bytes too early.
  image.append(2, '\0');
  image += data;
  std::wstring path = pathWithoutExtension + L".pdb";
  HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  DWORD written = 0;
  WriteFile(file, image.data(), static_cast<DWORD>(image.size()), &written, nullptr);
  CloseHandle(file);
}

}  // namespace kztest
