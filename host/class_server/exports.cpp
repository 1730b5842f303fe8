// The two functions COM calls on an in-process server.
#include <windows.h>
#include <string>

#include "host/class_server/class_factory.h"
#include "host/class_server/class_module_path.h"
#include "host/class_server/hosted_modules.h"

extern "C" {

HRESULT __stdcall DllGetClassObject(REFCLSID clsid, REFIID iid, void** result) {
  using namespace kzhost;
  if (!result) return E_POINTER;
  *result = nullptr;
  std::wstring path;
  HRESULT hr = class_module_path(clsid, &path);
  // Bringing the module up here lets COM report a module that cannot serve the class
  // before the client holds a factory.
  if (SUCCEEDED(hr)) hr = HostedModules::instance().prepare(path, clsid);
  if (SUCCEEDED(hr)) hr = kz::make_queried<ClassFactory>(iid, result, clsid, path);
  return hr;
}

HRESULT __stdcall DllCanUnloadNow() { return kzhost::HostedModules::instance().can_unload_now(); }

}  // extern "C"
