#pragma once
// The font manager as the module's own classes call it: tagged font handles,
// HostString texts and 8-bit flags 0/0xFF.
#include <windows.h>
#include <unknwn.h>

#include "fonts/foundry/font_foundry_internal.h"
#include "kzcore.h"

namespace kz {

// The order of the methods is the vtable layout. Adding, removing or moving one means rebuilding
// implementers and callers together, because nothing checks the layout at run time.
struct IFontManagerInternal : public IUnknown {
  virtual HRESULT STDMETHODCALLTYPE GetFont(HostString* name, long family, uint8_t fixed, uint8_t bold, uint8_t italic,
                                            long size, long minRange, long maxRange, long* result) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetFontList(long family, uint8_t fixed, uint8_t bold, uint8_t italic, long size,
                                                long minRange, long maxRange, IFontList** result) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetFoundryFromHandle(long handle, IFontFoundryInternal** result) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetFontName(long handle, HostString** result) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetFontFamily(long handle, FontFamilyConstants* result) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetFontStyle(long handle, long* result) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetFontSize(long handle, long* result) = 0;
  // result: the tagged handle of the font at that size.
  virtual HRESULT STDMETHODCALLTYPE SetFontSize(long handle, long size, long* result) = 0;
  // offset and length pick a part of string, so a caller can measure many candidate pieces without
  // copying the text; CWrappedString does this for each line it tries.
  virtual HRESULT STDMETHODCALLTYPE GetStringBounds(long handle, HostString* string, long offset, long length,
                                                    long* width, long* height) = 0;
  virtual HRESULT STDMETHODCALLTYPE FontSupportsRange(long handle, long minChar, long maxChar, uint8_t* result) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetWrappedStringBounds(long handle, HostString* string, long wrapWidth, long* width,
                                                           long* height) = 0;
  virtual HRESULT STDMETHODCALLTYPE FitString(long handle, long width, HostString* string, HostString** result) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetFont2(HostString* name, long family, TriBooleanConstants fixed,
                                             TriBooleanConstants bold, TriBooleanConstants italic, long size,
                                             long minRange, long maxRange, long* result) = 0;
  // Takes no name, unlike GetFont2: the answer is a list of fonts with the given traits, not one
  // chosen font.
  virtual HRESULT STDMETHODCALLTYPE GetFontList2(long family, TriBooleanConstants fixed, TriBooleanConstants bold,
                                                 TriBooleanConstants italic, long size, long minRange, long maxRange,
                                                 IFontList** result) = 0;
};

// What a control that draws in a font answers, so that the module's font service
// (ApplyFontDescription, ReadFontDescription) gives it the font it just described:
// the control takes `font` as its own, measures it anew (also when it had it already,
// since a handle can name another font after the fonts are scanned again) and repaints.
// E_INVALIDARG for a handle no foundry knows, which changes nothing.
struct IFontUser : public IUnknown {
  virtual HRESULT STDMETHODCALLTYPE ApplyFont(long font) = 0;
};

}  // namespace kz

// Attaches the id that __uuidof returns for the type, as used in the interface table of
// CFontManager. It stands at global scope because the macro specialises global templates.
__CRT_UUID_DECL(kz::IFontManagerInternal, 0x2B8F5D47, 0xC903, 0x4A6E, 0x8D, 0x52, 0x1F, 0xA4, 0x6C, 0x39, 0xB7, 0x0E)
__CRT_UUID_DECL(kz::IFontUser, 0x91E0C6A3, 0x47B2, 0x4D1F, 0xB8, 0x65, 0x2A, 0x7D, 0x03, 0xF9, 0xC4, 0x5B)
