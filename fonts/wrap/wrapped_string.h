#pragma once
// CWrappedString: a text broken into lines for a font and bounds, rebuilt lazily
// when the text, the font or the bounds change, and drawn with justification.
#include "fonts/manager/font_manager_internal.h"
#include "fonts/wrap/line_breaker.h"
#include "fonts/wrap/wrapped_string_internal.h"
#include "module/object.h"
#include "module/ref.h"

namespace kz {

class CWrappedString : public IWrappedStringInternal,
                       public ObjectBase,
                       public Dispatch<IWrappedString>,
                       public ErrorSupport<IWrappedString>,
                       public ClassInformation<CWrappedString, IWrappedStringInternal> {
 public:
  static constexpr ModuleSlot kSlot = ModuleSlot::None;
  static constexpr InterfaceEntry<CWrappedString> kInterfaces[] = {
      {IID_IUnknown, as<CWrappedString, IWrappedStringInternal>},
      {__uuidof(IWrappedStringInternal), as<CWrappedString, IWrappedStringInternal>},
      {IID_IDispatch, as<CWrappedString, IWrappedString>},
      {IID_IWrappedString, as<CWrappedString, IWrappedString>},
      {IID_ISupportErrorInfo, as<CWrappedString, ISupportErrorInfo>},
      {IID_IClassInformation, as<CWrappedString, IClassInformation>},
  };
  explicit CWrappedString(Module* module);

  // IWrappedStringInternal and IWrappedString
  STDMETHODIMP get_WrappedString(HostString** result) override;
  // Marks the lines stale even if the new text equals the old one, whereas the font and bounds
  // setters compare first.
  STDMETHODIMP put_WrappedString(HostString* value) override;
  STDMETHODIMP get_CurrentFont(long* result) override;
  STDMETHODIMP put_CurrentFont(long value) override;
  STDMETHODIMP get_TotalLineCount(short* result) override;
  STDMETHODIMP get_TotalLineHeight(short* result) override;
  STDMETHODIMP get_VisibleLineCount(short* result) override;
  STDMETHODIMP get_VisibleLineHeight(short* result) override;
  STDMETHODIMP GetBounds(short* width, short* height) override;
  STDMETHODIMP SetBounds(short width, short height) override;
  STDMETHODIMP GetLineInformation(short line, short* startCharacter, short* length, short* lineWidth,
                                  short* lineHeight) override;
  STDMETHODIMP Draw(IUnknown* canvas, short xOff, short yOff, HorizontalJustificationConstants hJustification,
                    VerticalJustificationConstants vJustification) override;

  // IWrappedString only
  STDMETHODIMP get_WrappedString(BSTR* result) override;
  STDMETHODIMP put_WrappedString(BSTR value) override;
  STDMETHODIMP Draw(ICanvas* canvas, short xOff, short yOff, HorizontalJustificationConstants hJustification,
                    VerticalJustificationConstants vJustification) override;

  // How many times the lines were rebuilt (for tests of the lazy rebuild).
  int wrap_count() const { return wraps_; }

 private:
  HRESULT rewrap();
  HRESULT rewrapped() { return dirty_ ? rewrap() : S_OK; }
  // A count or height of the layout after any rewrap, as the interface's 16 bits hold it.
  template <class Value>
  HRESULT layout_value(short* result, Value value);

  Ref<IFontManagerInternal> fonts_;
  Ref<HostString> text_;
  // Valid while dirty_ is false. Read it after a successful rewrapped().
  wrap::Layout layout_;
  long font_ = 0;
  // SetBounds keeps both at 0 or above, so the breaker never gets a negative width from here.
  short width_ = 0, height_ = 0;
  // Starts true, so the first read builds the layout even if no setter was called.
  bool dirty_ = true;
  int wraps_ = 0;
};

}  // namespace kz
