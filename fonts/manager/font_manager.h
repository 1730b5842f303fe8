/*
 * Declares one COM object with two faces: an internal one that speaks HostString and 8-bit flags,
 * and an automation one that speaks BSTR and VARIANT_BOOL. A request for a font goes through the
 * scoring choice and comes back as a handle. That handle is then the key for the name, style,
 * measuring and fitting calls, which split it into a foundry and a local part. The two foundry
 * references are the state shared by both faces.
 */
#pragma once
// CFontManager: the two foundries behind tagged handles (top byte 1 CMF, 2 native,
// 0 read as 1), the choice of a font by a scoring rule, cached per request, and
// measuring and drawing forwarded to the foundry of a handle.
#include "fonts/manager/font_manager_internal.h"
#include "module/automation.h"
#include "module/object.h"
#include "module/ref.h"

namespace kz {

// The two manager interfaces reuse the same method names, so the parameter types alone decide
// which overload a call reaches. Each interface base has its own vtable pointer; moving from one
// to another needs a real cast or QueryInterface, never a reinterpretation of the pointer.
class CFontManager : public IFontManagerInternal,
                     public ObjectBase,
                     public Dispatch<IFontManager3>,
                     public Dispatch<IFontScanner>,
                     public ErrorSupport<IFontManager3>,
                     public ClassInformation<CFontManager, IFontManagerInternal> {
 public:
  static constexpr ModuleSlot kSlot = ModuleSlot::None;
  // IUnknown is answered by the IFontManagerInternal base, which gives the object one stable
  // identity for COM comparisons. IDispatch is a base of both automation interfaces and is
  // resolved to IFontManager3, so RescanFonts is reached by asking for IFontScanner. The older
  // manager ids share the IFontManager3 pointer.
  static constexpr InterfaceEntry<CFontManager> kInterfaces[] = {
      {IID_IUnknown, as<CFontManager, IFontManagerInternal>},
      {__uuidof(IFontManagerInternal), as<CFontManager, IFontManagerInternal>},
      {IID_IDispatch, as<CFontManager, IFontManager3>},
      {IID_IFontManager, as<CFontManager, IFontManager3>},
      {IID_IFontManager2, as<CFontManager, IFontManager3>},
      {IID_IFontManager3, as<CFontManager, IFontManager3>},
      {IID_IFontScanner, as<CFontManager, IFontScanner>},
      {IID_ISupportErrorInfo, as<CFontManager, ISupportErrorInfo>},
      {IID_IClassInformation, as<CFontManager, IClassInformation>},
  };
  explicit CFontManager(Module* module);
  ~CFontManager() override;

  // IFontManagerInternal
  STDMETHODIMP GetFont(HostString* name, long family, uint8_t fixed, uint8_t bold, uint8_t italic, long size,
                       long minRange, long maxRange, long* result) override;
  STDMETHODIMP GetFontList(long family, uint8_t fixed, uint8_t bold, uint8_t italic, long size, long minRange,
                           long maxRange, IFontList** result) override;
  STDMETHODIMP GetFoundryFromHandle(long handle, IFontFoundryInternal** result) override;
  STDMETHODIMP GetFontName(long handle, HostString** result) override;
  STDMETHODIMP GetFontFamily(long handle, FontFamilyConstants* result) override;
  STDMETHODIMP GetFontStyle(long handle, long* result) override;
  STDMETHODIMP GetFontSize(long handle, long* result) override;
  // The resized font arrives as a handle in result, so a caller has to continue with that value
  // instead of the one it passed in.
  STDMETHODIMP SetFontSize(long handle, long size, long* result) override;
  STDMETHODIMP GetStringBounds(long handle, HostString* string, long offset, long length, long* width,
                               long* height) override;
  STDMETHODIMP FontSupportsRange(long handle, long minChar, long maxChar, uint8_t* result) override;
  STDMETHODIMP GetWrappedStringBounds(long handle, HostString* string, long wrapWidth, long* width,
                                      long* height) override;
  STDMETHODIMP FitString(long handle, long width, HostString* string, HostString** result) override;
  // The three-valued flags let a caller leave pitch, weight or slant open, which the yes-or-no
  // flags of GetFont cannot express.
  STDMETHODIMP GetFont2(HostString* name, long family, TriBooleanConstants fixed, TriBooleanConstants bold,
                        TriBooleanConstants italic, long size, long minRange, long maxRange, long* result) override;
  STDMETHODIMP GetFontList2(long family, TriBooleanConstants fixed, TriBooleanConstants bold,
                            TriBooleanConstants italic, long size, long minRange, long maxRange,
                            IFontList** result) override;

  // IFontManager3
  STDMETHODIMP GetFont(BSTR name, long family, VARIANT_BOOL fixed, VARIANT_BOOL bold, VARIANT_BOOL italic, long size,
                       long minRange, long maxRange, long* result) override;
  // Repeated here are the methods whose string, flag or foundry types differ from the internal
  // ones. Where both interfaces have an identical signature, a single override fills both vtables.
  STDMETHODIMP GetFontList(long family, VARIANT_BOOL fixed, VARIANT_BOOL bold, VARIANT_BOOL italic, long size,
                           long minRange, long maxRange, IFontList** result) override;
  STDMETHODIMP GetFoundryFromHandle(long handle, IFontFoundry** result) override;
  STDMETHODIMP GetFontName(long handle, BSTR* result) override;
  STDMETHODIMP GetStringBounds(long handle, BSTR string, long offset, long length, long* width, long* height) override;
  STDMETHODIMP FontSupportsRange(long handle, long minChar, long maxChar, VARIANT_BOOL* result) override;
  STDMETHODIMP GetWrappedStringBounds(long handle, BSTR string, long wrapWidth, long* width, long* height) override;
  STDMETHODIMP FitString(long handle, long width, BSTR string, BSTR* result) override;
  // A literal nullptr as name is ambiguous between this overload and the HostString one; a typed
  // null pointer selects the right one.
  STDMETHODIMP GetFont2(BSTR name, long family, TriBooleanConstants fixed, TriBooleanConstants bold,
                        TriBooleanConstants italic, long size, long minRange, long maxRange, long* result) override;

  // IFontScanner
  STDMETHODIMP RescanFonts() override;

 private:
  // The foundry of a tagged handle and the handle's local part; null for a bad tag.
  IFontFoundryInternal* foundry(long handle, long* local) const;
  // Works on three-valued flags, so the two-valued ones of GetFont have to be converted before the
  // call.
  long choose(HostString* name, long family, TriBooleanConstants fixed, TriBooleanConstants bold,
              TriBooleanConstants italic, long size, long minRange, long maxRange);

  // Slots count from 0 while tags count from 1: the handle 0x02000005 has tag 2 and belongs to
  // slot 1. A handle with tag 0 is treated as tag 1 and belongs to slot 0.
  Ref<IFontFoundryInternal> foundries_[2];  // tag 1 CMF, tag 2 native
};

}  // namespace kz
