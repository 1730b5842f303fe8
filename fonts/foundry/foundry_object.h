/*
 * Lets one foundry class serve both internal callers and automation callers. The derived class
 * implements the operations on HostString texts; the overloads here take the automation types,
 * convert them and call the operation of the same name, with overload resolution on the argument
 * types picking the internal one. The interface table decides which base answers each interface
 * id. KZ_FOUNDRY_OPERATIONS declares the operations in the derived class and repeats the
 * using-declarations there, because declaring one overload in a class hides the inherited ones.
 */
#pragma once
// The shape both foundries share: the internal foundry interface, its automation
// form IFontFoundry2 (texts as BSTR, flags as automation Booleans), IFontList over
// its fonts and IFontScanner.
#include "fonts/foundry/font_foundry_internal.h"
#include "module/automation.h"
#include "module/object.h"

namespace kz {

// Derived is the concrete foundry itself, as in CCmfFoundry : FoundryObject<CCmfFoundry>, so that
// the table can convert from that type to each base at compile time.
template <class Derived>
class FoundryObject : public IFontFoundryInternal,
                      public ObjectBase,
                      public Dispatch<IFontFoundry2>,
                      public Dispatch<IFontList>,
                      public Dispatch<IFontScanner>,
                      public ErrorSupport<IFontFoundry2>,
                      public ClassInformation<Derived, IFontFoundryInternal> {
 public:
  static constexpr ModuleSlot kSlot = ModuleSlot::None;
  // IUnknown can be reached through more than one base, so the table settles on
  // IFontFoundryInternal; COM needs the same pointer for each IUnknown query to tell whether two
  // references mean one object. IDispatch leads to IFontFoundry2, so a caller wanting the font
  // list or the scanner has to ask for it by its own id. Both foundry ids share one pointer.
  static constexpr InterfaceEntry<Derived> kInterfaces[] = {
      {IID_IUnknown, as<Derived, IFontFoundryInternal>},
      {__uuidof(IFontFoundryInternal), as<Derived, IFontFoundryInternal>},
      {IID_IDispatch, as<Derived, IFontFoundry2>},
      {IID_IFontFoundry, as<Derived, IFontFoundry2>},
      {IID_IFontFoundry2, as<Derived, IFontFoundry2>},
      {IID_IFontList, as<Derived, IFontList>},
      {IID_IFontScanner, as<Derived, IFontScanner>},
      {IID_ISupportErrorInfo, as<Derived, ISupportErrorInfo>},
      {IID_IClassInformation, as<Derived, IClassInformation>},
  };
  explicit FoundryObject(Module* module) : ObjectBase(module) {}

  using IFontFoundryInternal::DrawText;
  using IFontFoundryInternal::FontSupportsRange;
  using IFontFoundryInternal::GetFont;
  using IFontFoundryInternal::GetFontName;
  using IFontFoundryInternal::GetStringBounds;

  // IFontFoundry2
  STDMETHODIMP GetFontName(long handle, BSTR* result) override {
    // Since name is a HostString**, this reaches the derived class's overload and not itself. The
    // using-declarations above keep that overload visible beside this one.
    return string_result(result, [&](HostString** name) { return GetFontName(handle, name); });
  }
  STDMETHODIMP GetStringBounds(long handle, BSTR string, long offset, long length, long* width, long* height) override {
    // The converted text belongs to this local and has to outlive the inner call, which gets only
    // a pointer to it.
    HostText text(module(), string);
    // On a failed conversion width and height stay as the caller had them, because the inner
    // operation that would check and clear them is not reached.
    if (FAILED(text.status())) return text.status();
    return GetStringBounds(handle, text.get(), offset, length, width, height);
  }
  STDMETHODIMP FontSupportsRange(long handle, long minChar, long maxChar, VARIANT_BOOL* result) override {
    // The check has to be made here: the inner call sees only the address of flag, which is never
    // null.
    if (!result) return E_POINTER;
    // Starts at 0 so that result gets a defined value even when the inner call fails before
    // writing its flag. The internal flag is 0 or 0xFF, which is not the automation form, where
    // true is -1; hence the conversion below.
    uint8_t flag = 0;
    HRESULT hr = FontSupportsRange(handle, minChar, maxChar, &flag);
    *result = to_bool(flag);
    return hr;
  }
  STDMETHODIMP DrawText(long handle, ICanvas* canvas, short x, short y, BSTR string, long offset,
                        long length) override {
    HostText text(module(), string);
    // The canvas has not been touched yet at this point, so a failed conversion draws nothing.
    if (FAILED(text.status())) return text.status();
    // The canvas goes on as a plain IUnknown, and the implementation asks it for the interfaces it
    // needs, as canvas_target does for CCmfFoundry.
    return DrawText(handle, canvas, x, y, text.get(), offset, length);
  }
  STDMETHODIMP GetFont(BSTR name, long family, TriBooleanConstants fixed, TriBooleanConstants bold,
                       TriBooleanConstants italic, long size, long minRange, long maxRange, long* result) override {
    HostText text(module(), name);
    if (FAILED(text.status())) return text.status();
    // Only the name needs converting. The result pointer is passed on unchecked, so testing it for
    // null is up to the implementation, and it is left unwritten when the conversion above fails.
    return GetFont(text.get(), family, fixed, bold, italic, size, minRange, maxRange, result);
  }
};

}  // namespace kz

// The operations each foundry implements, declared in its class.
#define KZ_FOUNDRY_OPERATIONS                                                                                        \
  using FoundryObject::DrawText;                                                                                     \
  using FoundryObject::FontSupportsRange;                                                                            \
  using FoundryObject::GetFont;                                                                                      \
  using FoundryObject::GetFontName;                                                                                  \
  using FoundryObject::GetStringBounds;                                                                              \
  STDMETHODIMP GetFontName(long handle, HostString** result) override;                                               \
  STDMETHODIMP GetFontFamily(long handle, FontFamilyConstants* result) override;                                     \
  STDMETHODIMP GetFontStyle(long handle, long* result) override;                                                     \
  STDMETHODIMP GetFontSize(long handle, long* result) override;                                                      \
  STDMETHODIMP SetFontSize(long handle, long size, long* newHandle) override;                                        \
  STDMETHODIMP GetStringBounds(long handle, HostString* string, long offset, long length, long* width, long* height) \
      override;                                                                                                      \
  STDMETHODIMP FontSupportsRange(long handle, long minChar, long maxChar, uint8_t* result) override;                 \
  STDMETHODIMP DrawText(long handle, IUnknown* canvas, short x, short y, HostString* text, long offset, long length) \
      override;                                                                                                      \
  STDMETHODIMP GetFont(HostString* name, long family, TriBooleanConstants fixed, TriBooleanConstants bold,           \
                       TriBooleanConstants italic, long size, long minRange, long maxRange, long* result) override;  \
  STDMETHODIMP EnumFirstFont(long* cookie, long* handle) override;                                                   \
  STDMETHODIMP EnumNextFont(long* cookie, long* handle) override;                                                    \
  STDMETHODIMP RescanFonts() override;
