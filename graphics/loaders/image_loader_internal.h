#pragma once
// The loaders as the module's own classes call them. The pixel buffer (new uint8_t[])
// and the palette (new uint32_t[256]) pass to the caller, who hands them to an image.
#include <windows.h>

#include "kzcore.h"

namespace kz {

struct IImageLoaderInternal : public IUnknown {
  // As IImageLoader.LoadImageMapped, and the colour the file marks as not drawn
  // (0x00BBGGRR), or -1 when it marks none.
  virtual HRESULT STDMETHODCALLTYPE LoadImageMapped(IMemoryMappedFile* file, long* surface, long* Width, long* Height,
                                                    long* rowBytes, long* Depth, long* redMask, long* greenMask,
                                                    long* blueMask, long* Palette, long* transparentColor) = 0;
};

}  // namespace kz

__CRT_UUID_DECL(kz::IImageLoaderInternal, 0x8F386AE6, 0x565D, 0x406B, 0xBC, 0x9A, 0x80, 0xD1, 0x5C, 0x7B, 0x1D, 0x4A)
