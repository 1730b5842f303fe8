#pragma once
// The module object the host creates: identity, class creation and the small
// services that the classes share.
#include <windows.h>
#include <cstdint>
#include "kzcore.h"
#include "module/ref.h"

namespace kz {

// Classes made once per module; the module remembers them without holding a reference.
enum class ModuleSlot {
  None = -1,
  System,
  Shell,
  Clipboard,
  SysInfo,
  TimerManager,
  AudioManager,
  PopupKeyboard,
  LocalizationManager,
  FileManager,
  PDBManager,
  SocketManager,
  SerialManager,
  PersistenceManager,
  ImageFactory,
  Count
};

constexpr DWORD kModuleVersion = 0x000F0003;
constexpr DWORD kModuleSignature = 0x4B5A3135;  // "KZ15"
inline constexpr WCHAR kModuleName[] = L"KZCore";

// The module instance handle stored by DllMain.
HINSTANCE module_instance();
void set_module_instance(HINSTANCE instance);

class Module final : public IKZModule, public IKZModuleSignature {
 public:
  static HRESULT Create(HostRuntime* host, REFIID iid, void** result);

  // IUnknown
  STDMETHODIMP QueryInterface(REFIID iid, void** result) override;
  STDMETHODIMP_(ULONG) AddRef() override;
  STDMETHODIMP_(ULONG) Release() override;

  // IKZModule
  STDMETHODIMP CreateInstance(REFCLSID clsid, IUnknown* outer, REFIID iid, void** result) override;
  STDMETHODIMP GetClassObject(REFCLSID clsid, REFIID iid, void** result) override;
  STDMETHODIMP RegisterClasses() override;
  STDMETHODIMP Shutdown() override;
  STDMETHODIMP ApplyFontDescription(IUnknown* fontManager, IUnknown* control, HostString** name, long* size,
                                    long* style, long* fontHandle) override;
  STDMETHODIMP ReadFontDescription(IUnknown* fontManager, IUnknown* control, HostString** name, long* size, long* style,
                                   long* fontHandle) override;

  // IKZModuleSignature
  STDMETHODIMP_(DWORD) Signature() override;

  // Services for the classes of the module.
  HostRuntime* host() const { return host_; }
  HostString* empty_string() const { return empty_.get(); }
  const WCHAR* line_break_chars() const { return text_chars_ + 1; }
  const WCHAR* blank_chars() const { return text_chars_ + 5; }
  IUnknown* slot(ModuleSlot s) const { return slots_[static_cast<int>(s)]; }
  void set_slot(ModuleSlot s, IUnknown* object) { slots_[static_cast<int>(s)] = object; }
  // Creates an object of any class known to the host (this module's or another's).
  HRESULT create_object(REFCLSID clsid, REFIID iid, void** result);
  HRESULT DefaultFont(long* font);
  HRESULT ImageFactory(REFIID iid, void** result);
  long TargetStyle();

 private:
  explicit Module(HostRuntime* host);
  ~Module();
  long ask_target_style();

  static constexpr long kUnknownStyle = -1;

  long default_font_ = -1;
  IUnknown* slots_[static_cast<int>(ModuleSlot::Count)] = {};
  HostRuntime* host_;  // held by hand: the module is made before it can hold anything
  Ref<HostString> empty_;
  WCHAR text_chars_[8] = {0, 10, 13, 0x2029, 0, 9, 32, 0};
  ULONG refs_ = 0;
  Ref<IUnknown> hosted_window_factory_;
  long target_style_ = kUnknownStyle;
};

}  // namespace kz
