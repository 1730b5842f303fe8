#pragma once
// The bench's PNG pictures: any colour type and depth the decoder reads, plain or Adam7
// rows, each row filtered as the caller chooses or as encoders usually choose (the filter
// whose bytes have the least sum of magnitudes), in a file written by the decoder tests'
// PngFile (tests/graphics/loaders/picture_files.h).
#include <cstddef>
#include <cstdint>
#include <vector>

namespace kzbench {

using Bytes = std::vector<uint8_t>;

enum class RowFilter { none, paeth, adaptive };

struct PngPicture {
  uint32_t width, height;
  uint8_t colour_type, depth;  // 0 grey, 2 truecolour, 3 palette
  bool interlaced;
  RowFilter filter;
  // One sample a pixel and channel, each in its own low `depth` bits (16-bit: two bytes,
  // high first), rows of width * channels samples; 16-bit samples take two bytes.
  Bytes samples;
  Bytes palette;  // PLTE entries for colour type 3
};

struct Png {
  Bytes file;
  Bytes stream;         // the zlib stream of the IDAT chunks
  size_t inflated = 0;  // its inflated size
};

Png encode_png(const PngPicture& picture);

}  // namespace kzbench
