/*
 * Finds the registration library through the runtime's registry key, loads it and calls its
 * exported entry point with this module's handle and the requested action.
 */
#include "module/registration.h"

#include "module/module.h"
#include "module/runtime_key.h"
#include "module/unique.h"

namespace kz {

namespace {

const char kRegistryMessage[] =
    "Unable to access expected registry keys/values. Ensure the Quorvex runtime is installed correctly.\n";
using RegisterMe = HRESULT(__stdcall*)(HINSTANCE instance, int registerFlag);

constexpr DWORD kPathBytes = 260;  // the value holds at most 260 bytes

}  // namespace

HRESULT run_registration(Registration what) {
  std::optional<std::wstring> path = runtime_key_text(L"pCOM", RegistryText::PlainOrExpandable, kPathBytes);
  if (!path) {
    // Only a missing path writes this message; a failed load or a missing export returns the same
    // code silently.
    OutputDebugStringA(kRegistryMessage);
    return E_UNEXPECTED;
  }
  // The library object lives until the function returns, so it outlasts the call into it.
  UniqueLibrary library(LoadLibraryExW(path->c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH));
  if (!library) return E_UNEXPECTED;
  auto registerMe =
      reinterpret_cast<RegisterMe>(reinterpret_cast<void*>(GetProcAddress(library.get(), "ModuleRegisterMe")));
  return registerMe ? registerMe(module_instance(), static_cast<int>(what)) : E_UNEXPECTED;
}

}  // namespace kz
