#pragma once
// The loaders as the module's own classes call them: the decoder writes straight into
// the sink, which is the pixel store of the image being made.
#include <windows.h>

#include "graphics/loaders/decoded_image.h"
#include "kzcore.h"

namespace kz {

struct IImageLoaderInternal : public IUnknown {
  // Reads a file's bytes (a view of it) into sink: the rows once their layout and palette
  // are known, then the colour the file marks as not drawn, if any. A failure is reported
  // as by IImageLoader.LoadImageMapped, and what the sink was given is to be thrown away.
  virtual HRESULT STDMETHODCALLTYPE LoadImageInto(const uint8_t* data, size_t size, loaders::ImageSink* sink) = 0;
};

}  // namespace kz

__CRT_UUID_DECL(kz::IImageLoaderInternal, 0x904A9551, 0xB0CA, 0x434D, 0x91, 0xAE, 0xBD, 0xD7, 0xD0, 0x64, 0xB6, 0xE5)
