/*
 * Loads a COM server by path, takes its class factory straight from the library's export and
 * registers that factory for the process, then sets the style variable. The registration lasts as
 * long as the object, so the object must outlive every use of the style.
 */
#include "host/kzrun/offered_style.h"

#include "host/kzrun/error_text.h"
#include "kzcore.h"
#include "module/ref.h"
#include "module/style_variable.h"

namespace kzrun {

OfferedStyle::~OfferedStyle() {
  // The destructor's body runs before the members are destroyed, so the class object is revoked
  // while server_ still holds the library with its code.
  if (cookie_) CoRevokeClassObject(cookie_);
}

std::wstring OfferedStyle::offer(long style, const std::wstring& context_server) {
  server_.reset(LoadLibraryW(context_server.c_str()));
  if (!server_) {
    return L"cannot load " + context_server + L": " + error_description(HRESULT_FROM_WIN32(GetLastError()));
  }
  using GetClassObject = HRESULT(__stdcall*)(REFCLSID, REFIID, void**);
  auto get_class_object =
      reinterpret_cast<GetClassObject>(reinterpret_cast<void*>(GetProcAddress(server_.get(), "DllGetClassObject")));
  kz::Ref<IClassFactory> factory;
  // A library without the export gets an error code here, so that both kinds of failure share the
  // text below.
  HRESULT hr = get_class_object ? get_class_object(CLSID_ExecutionContext, IID_IClassFactory, factory.put_void())
                                : HRESULT_FROM_WIN32(ERROR_PROC_NOT_FOUND);
  if (SUCCEEDED(hr)) {
    hr = CoRegisterClassObject(CLSID_ExecutionContext, factory.get(), CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE,
                               &cookie_);
  }
  if (FAILED(hr)) return L"cannot offer the execution context of " + context_server + L": " + error_description(hr);
  if (!SetEnvironmentVariableW(kz::kStyleVariable, std::to_wstring(style).c_str())) {
    return L"cannot set the style variable: " + error_description(HRESULT_FROM_WIN32(GetLastError()));
  }
  return std::wstring();
}

}  // namespace kzrun
