// The stand-in control module as a host loads it: the two exports, and a module object that
// registers the label and the button and makes them.
#include <windows.h>

#include "host/stand_in_controls/stand_in_control.h"

namespace kzstandin {

namespace {

// Reported by standin_GetModuleInfo and given to the host with each class registration.
constexpr DWORD kVersion = 0x00010000;
constexpr WCHAR kName[] = L"KZStandInControls";
// {AC99F3A5-FC0B-4C19-8062-CCA0D8A61CE0}
constexpr GUID kLibraryId = {0xAC99F3A5, 0xFC0B, 0x4C19, {0x80, 0x62, 0xCC, 0xA0, 0xD8, 0xA6, 0x1C, 0xE0}};

// Maps two class identifiers to the two kinds of StandInControl. The controls keep no pointer to
// the module, so Shutdown has nothing to undo.
class StandInModule : public IKZModule {
 public:
  static constexpr kz::InterfaceEntry<StandInModule> kInterfaces[] = {
      {IID_IUnknown, kz::as<StandInModule, IKZModule>},
      {IID_IKZModule, kz::as<StandInModule, IKZModule>},
  };
  explicit StandInModule(HostRuntime* host) : host_(host) {}
  virtual ~StandInModule() = default;

  STDMETHODIMP CreateInstance(REFCLSID clsid, IUnknown* outer, REFIID iid, void** result) override {
    if (!result) return E_POINTER;
    *result = nullptr;
    if (outer) return CLASS_E_NOAGGREGATION;
    StandInControl::Kind kind;
    if (IsEqualCLSID(clsid, __uuidof(kz::DialogLabelClass)))
      kind = StandInControl::Kind::Label;
    else if (IsEqualCLSID(clsid, __uuidof(kz::DialogButtonClass)))
      kind = StandInControl::Kind::Button;
    else
      return CLASS_E_CLASSNOTAVAILABLE;
    // make_queried frees the new control if it does not answer iid, as when a label is asked for
    // IDialogButton.
    return kz::make_queried<StandInControl>(iid, result, kind);
  }
  // Neither class has a class object here; the controls are made through CreateInstance.
  STDMETHODIMP GetClassObject(REFCLSID, REFIID, void** result) override {
    if (result) *result = nullptr;
    return CLASS_E_CLASSNOTAVAILABLE;
  }
  STDMETHODIMP RegisterClasses() override {
    HRESULT hr = host_->RegisterClass(this, __uuidof(kz::DialogLabelClass), kVersion, L"DialogLabel");
    // The button is registered only after the label succeeds, and the first failure is what the
    // host gets back.
    return SUCCEEDED(hr) ? host_->RegisterClass(this, __uuidof(kz::DialogButtonClass), kVersion, L"DialogButton") : hr;
  }
  STDMETHODIMP Shutdown() override { return S_OK; }
  STDMETHODIMP ApplyFontDescription(IUnknown*, IUnknown*, HostString**, long*, long*, long*) override {
    return E_NOTIMPL;
  }
  STDMETHODIMP ReadFontDescription(IUnknown*, IUnknown*, HostString**, long*, long*, long*) override {
    return E_NOTIMPL;
  }

 private:
  HostRuntime* host_;  // not held: the run-time outlives the modules it loads
};

}  // namespace

}  // namespace kzstandin

extern "C" {

// A null name asks for the size: nameBytes gets 36, being 17 characters and the terminator at 2
// bytes each. With a buffer, the name is copied and nameBytes is left untouched, so the buffer
// must already hold that many bytes.
void __stdcall standin_GetModuleInfo(GUID* libraryId, DWORD* version, WCHAR* name, DWORD* nameBytes) {
  if (libraryId) *libraryId = kzstandin::kLibraryId;
  if (version) *version = kzstandin::kVersion;
  if (name) {
    lstrcpyW(name, kzstandin::kName);
    return;
  }
  if (nameBytes) *nameBytes = sizeof(kzstandin::kName);
}

HRESULT __stdcall standin_CreateModule(HostRuntime* host, REFIID iid, void** result) {
  if (!result) return E_POINTER;
  *result = nullptr;
  // The module stores host as given and calls it in RegisterClasses, so null is refused here.
  if (!host) return E_POINTER;
  return kz::make_queried<kzstandin::StandInModule>(iid, result, host);
}

}  // extern "C"
