// The in-process server exports, and SetExecutionContext for tests that need a
// particular mode and display style.
#include "host/execution_context/context_factory.h"
#include "host/registration/registry_text.h"

namespace {

HINSTANCE g_instance = nullptr;

std::wstring server_key() { return L"CLSID\\" + kzregister::guid_text(CLSID_ExecutionContext); }

}  // namespace

extern "C" {

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, void*) {
  if (reason == DLL_PROCESS_ATTACH) g_instance = instance;
  return TRUE;
}

HRESULT __stdcall DllGetClassObject(REFCLSID clsid, REFIID iid, void** result) {
  if (!result) return E_POINTER;
  *result = nullptr;
  if (!IsEqualCLSID(clsid, CLSID_ExecutionContext)) return CLASS_E_CLASSNOTAVAILABLE;
  return kz::make_queried<kzcontext::ContextFactory>(iid, result);
}

// Tests load the server and change its settings at any time; it never unloads early.
HRESULT __stdcall DllCanUnloadNow() { return S_FALSE; }

HRESULT __stdcall DllRegisterServer() {
  wchar_t path[MAX_PATH];
  DWORD chars = GetModuleFileNameW(g_instance, path, MAX_PATH);
  if (chars == 0 || chars >= MAX_PATH) return E_UNEXPECTED;
  const std::wstring server = server_key() + L"\\InprocServer32";
  LSTATUS status = kzregister::set_class_text(server_key(), L"", L"ExecutionContext");
  if (status == ERROR_SUCCESS) status = kzregister::set_class_text(server, L"", path);
  if (status == ERROR_SUCCESS) status = kzregister::set_class_text(server, L"ThreadingModel", L"Apartment");
  return HRESULT_FROM_WIN32(status);
}

HRESULT __stdcall DllUnregisterServer() { return HRESULT_FROM_WIN32(kzregister::remove_class_key(server_key())); }

void __stdcall SetExecutionContext(long mode, long style) {
  kzcontext::settings().mode = mode;
  kzcontext::settings().style = style;
}

}  // extern "C"
