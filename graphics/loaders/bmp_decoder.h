#pragma once
// Reads Windows bitmap files: 1-, 4- and 8-bit files (plain or run-length coded) become
// 8-bit images with their palette; 16-, 24- and 32-bit files become 5-6-5 images.
// Rows come out top first whichever way the file stores them.
#include "graphics/loaders/decoded_image.h"

namespace kz::loaders {

DecodeResult decode_bmp(const uint8_t* data, size_t size, ImageSink* sink);
inline DecodeResult decode_bmp(const uint8_t* data, size_t size, DecodedImage* image) {
  return decode_to_buffers(decode_bmp, data, size, image);
}

}  // namespace kz::loaders
