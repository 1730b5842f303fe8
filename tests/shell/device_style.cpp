/*
 * Makes a chosen display style visible to COM clients in this process for as long as a DeviceStyle
 * lives. The constructor sets mode and style in the context DLL, then registers its class object,
 * so that in-process requests for the execution context reach it. Failures are kept in status_.
 */
#include "tests/shell/device_style.h"

#include "kzcore.h"
#include "module/ref.h"
#include "tests/test_process.h"

namespace kztest {

namespace {

constexpr long kDeployedMode = 2;  // a stand-alone target: its style is the one used

template <class Fn>
Fn export_of(HMODULE dll, const char* name) {
  return dll ? reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(dll, name))) : nullptr;
}

}  // namespace

DeviceStyle::DeviceStyle(long style) : dll_(LoadLibraryW((program_folder() + L"kzcontext.dll").c_str())) {
  auto get_class_object = export_of<HRESULT(__stdcall*)(REFCLSID, REFIID, void**)>(dll_, "DllGetClassObject");
  auto set_context = export_of<void(__stdcall*)(long, long)>(dll_, "SetExecutionContext");
  if (!get_class_object || !set_context) {
    status_ = HRESULT_FROM_WIN32(ERROR_MOD_NOT_FOUND);
    return;
  }
  set_context(kDeployedMode, style);
  kz::Ref<IUnknown> factory;
  status_ = get_class_object(CLSID_ExecutionContext, IID_IUnknown, factory.put_void());
  if (SUCCEEDED(status_)) {
    status_ = CoRegisterClassObject(CLSID_ExecutionContext, factory.get(), CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE,
                                    &cookie_);
  }
}

DeviceStyle::~DeviceStyle() {
  // The class object's code lives in the DLL, so it is revoked before the DLL is freed. A zero
  // cookie means nothing was registered.
  if (cookie_) CoRevokeClassObject(cookie_);
  if (auto set_context = export_of<void(__stdcall*)(long, long)>(dll_, "SetExecutionContext")) set_context(0, 100);
  if (dll_) FreeLibrary(dll_);
}

}  // namespace kztest
