#include "module/registration.h"

#include "module/module.h"
#include "module/unique.h"

namespace kz {

namespace {

const WCHAR kRuntimeKey[] = L"SOFTWARE\\Quorvex";
const char kRegistryMessage[] =
    "Unable to access expected registry keys/values. Ensure the Quorvex runtime is installed correctly.\n";
using RegisterMe = HRESULT(__stdcall*)(HINSTANCE instance, int registerFlag);

constexpr DWORD kPathBytes = 260;  // the value holds at most 260 bytes
constexpr DWORD kPathChars = kPathBytes / sizeof(WCHAR);

bool read_library_path(WCHAR (&path)[kPathChars + 1]) {
  UniqueRegistryKey key;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, kRuntimeKey, 0, KEY_READ, key.put()) != ERROR_SUCCESS) return false;
  DWORD type = 0;
  DWORD bytes = kPathBytes;
  LONG status = RegQueryValueExW(key.get(), L"pCOM", nullptr, &type, reinterpret_cast<BYTE*>(path), &bytes);
  if (status != ERROR_SUCCESS || (type != REG_SZ && type != REG_EXPAND_SZ)) return false;
  path[bytes / sizeof(WCHAR)] = 0;
  return true;
}

}  // namespace

HRESULT run_registration(Registration what) {
  WCHAR path[kPathChars + 1] = {};
  if (!read_library_path(path)) {
    OutputDebugStringA(kRegistryMessage);
    return E_UNEXPECTED;
  }
  UniqueLibrary library(LoadLibraryExW(path, nullptr, LOAD_WITH_ALTERED_SEARCH_PATH));
  if (!library) return E_UNEXPECTED;
  auto registerMe =
      reinterpret_cast<RegisterMe>(reinterpret_cast<void*>(GetProcAddress(library.get(), "ModuleRegisterMe")));
  return registerMe ? registerMe(module_instance(), static_cast<int>(what)) : E_UNEXPECTED;
}

}  // namespace kz
