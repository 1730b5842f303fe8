// The functions the module exports; kzcore.def gives them their exact names.
#include <windows.h>

#include "module/module.h"
#include "module/registration.h"

extern "C" {

// The name and its size never come from one call: a buffer gets the name and leaves nameBytes
// alone, while a null name gets the size in bytes, terminator included.
void __stdcall kz_GetModuleInfo(GUID* libraryId, DWORD* version, WCHAR* name, DWORD* nameBytes) {
  if (libraryId) *libraryId = LIBID_KZCoreLib;
  if (version) *version = kz::kModuleVersion;
  if (name) {
    lstrcpyW(name, kz::kModuleName);
    return;
  }
  if (nameBytes) *nameBytes = sizeof(kz::kModuleName);
}

HRESULT __stdcall kz_CreateModule(HostRuntime* host, REFIID iid, void** result) {
  return kz::Module::Create(host, iid, result);
}

// Runs for thread notices too; the instance is the same each time, so storing it again changes
// nothing.
BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
  kz::set_module_instance(instance);
  return TRUE;
}

HRESULT __stdcall DllRegisterServer() { return kz::run_registration(kz::Registration::Register); }
HRESULT __stdcall DllUnregisterServer() { return kz::run_registration(kz::Registration::Unregister); }

}  // extern "C"
