#pragma once
// Reads RGX device bitmaps: a 128-byte header and run-length coded rows of packed
// pixels (2 bits per pixel in practice), optionally inside a FILE record.
#include "graphics/loaders/decoded_image.h"

namespace kz::loaders {

DecodeResult decode_rgx(const uint8_t* data, size_t size, ImageSink* sink);
inline DecodeResult decode_rgx(const uint8_t* data, size_t size, DecodedImage* image) {
  return decode_to_buffers(decode_rgx, data, size, image);
}

// Where the wrapped data of a FILE record starts: 0 for data that is not wrapped,
// and false when the record is cut short.
bool skip_file_record(const uint8_t* data, size_t size, size_t* start);

}  // namespace kz::loaders
