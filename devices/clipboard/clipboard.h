/*
 * Gives one object two faces over the system clipboard: an internal one that passes HostString and
 * BYTE, and an automation one that passes BSTR and VARIANT_BOOL. The automation text and format
 * calls convert their arguments and go through the internal ones, so the rules sit in one place.
 * Each operation opens and closes the clipboard itself, and nothing is remembered between calls.
 */
#pragma once
// Text to and from the system clipboard; one per module.
#include <windows.h>

#include "devices/clipboard/clipboard_internal.h"
#include "module/object.h"

namespace kz {

class CClipboard : public IClipboardInternal,
                   public ObjectBase,
                   public Dispatch<IKZClipboard>,
                   public ErrorSupport<IKZClipboard>,
                   public ClassInformation<CClipboard, IClipboardInternal> {
 public:
  static constexpr ModuleSlot kSlot = ModuleSlot::Clipboard;
  // Both interface bases lead to IUnknown, so the table names one of them; a COM object must
  // answer IUnknown with the same pointer every time.
  static constexpr InterfaceEntry<CClipboard> kInterfaces[] = {
      {IID_IUnknown, as<CClipboard, IClipboardInternal>},
      {IID_IDispatch, as<CClipboard, IKZClipboard>},
      {IID_IKZClipboard, as<CClipboard, IKZClipboard>},
      {__uuidof(IClipboardInternal), as<CClipboard, IClipboardInternal>},
      {IID_ISupportErrorInfo, as<CClipboard, ISupportErrorInfo>},
      {IID_IClassInformation, as<CClipboard, IClassInformation>},
  };
  explicit CClipboard(Module* module) : ObjectBase(module) {}

  // IClipboardInternal
  STDMETHODIMP GetText(long format, HostString** result) override;
  // A null or empty text still replaces the clipboard's contents, with an empty text.
  STDMETHODIMP SetText(HostString* data, long format) override;
  STDMETHODIMP GetFormat(long format, BYTE* result) override;
  STDMETHODIMP Clear() override;

  // IKZClipboard
  STDMETHODIMP GetText(KZClipboardFormatConstants format, BSTR* result) override;
  STDMETHODIMP SetText(BSTR data, KZClipboardFormatConstants format) override;
  STDMETHODIMP GetFormat(KZClipboardFormatConstants format, VARIANT_BOOL* result) override;
  STDMETHODIMP SetData(VARIANT data, KZClipboardFormatConstants format) override;
  STDMETHODIMP GetData(KZClipboardFormatConstants format, VARIANT* result) override;
};

}  // namespace kz
