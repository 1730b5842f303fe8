#pragma once
// A foundry as the module's own classes call it: local font handles (the low 24 bits
// of a tagged handle), HostString texts and 8-bit flags 0/0xFF. Both foundries also
// answer IFontList (their fonts) and IFontScanner (RescanFonts).
#include <windows.h>
#include <unknwn.h>
#include <cstdint>

#include "kzcore.h"

namespace kz {

struct IFontFoundryInternal : public IUnknown {
  virtual HRESULT STDMETHODCALLTYPE GetFontName(long handle, HostString** result) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetFontFamily(long handle, FontFamilyConstants* result) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetFontStyle(long handle, long* result) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetFontSize(long handle, long* result) = 0;
  // newHandle receives the local handle of the font at that size.
  virtual HRESULT STDMETHODCALLTYPE SetFontSize(long handle, long size, long* newHandle) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetStringBounds(long handle, HostString* string, long offset, long length,
                                                    long* width, long* height) = 0;
  virtual HRESULT STDMETHODCALLTYPE FontSupportsRange(long handle, long minChar, long maxChar, uint8_t* result) = 0;
  // x and y are device coordinates of the canvas's device context.
  virtual HRESULT STDMETHODCALLTYPE DrawText(long handle, IUnknown* canvas, short x, short y, HostString* text,
                                             long offset, long length) = 0;
  // E_NOTIMPL: the font manager chooses by enumerating instead.
  virtual HRESULT STDMETHODCALLTYPE GetFont(HostString* name, long family, TriBooleanConstants fixed,
                                            TriBooleanConstants bold, TriBooleanConstants italic, long size,
                                            long minRange, long maxRange, long* result) = 0;
};

}  // namespace kz

__CRT_UUID_DECL(kz::IFontFoundryInternal, 0x7D3A91C2, 0x5E4B, 0x4F08, 0xA6, 0x1D, 0x93, 0xC2, 0x7B, 0x40, 0xE5, 0x18)
