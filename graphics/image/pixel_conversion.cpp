/*
 * Expands pixels of an image's own layout into a new 24-bit DIB section, which the caller must
 * delete. Each row goes through convert_row, which looks indexed pixels up in the colour table and
 * splits deeper ones by the format's masks, with channel scaling each part to a byte.
 */
#include "graphics/image/pixel_conversion.h"

#include "graphics/image/dib_section.h"
#include "graphics/image/image_layout.h"

namespace kz {

namespace {

int trailing_zeros(uint32_t mask) {
  int shift = 0;
  while (mask && !(mask & 1)) {
    mask >>= 1;
    ++shift;
  }
  return shift;
}

// Depths here divide 8, so a pixel never crosses a byte. At 2 bits, x = 5 starts at bit 10: byte
// 1, shift 8 - 2 - 2 = 4, so a byte of 0x1B gives 1.
uint32_t indexed_pixel(const uint8_t* row, int x, uint8_t depth) {
  int bit = x * depth;
  int shift = 8 - depth - (bit & 7);  // leftmost pixel in the top bits
  return (row[bit >> 3] >> shift) & ((1u << depth) - 1);
}

uint32_t packed_pixel(const uint8_t* row, int x, uint8_t depth) {
  switch (depth) {
    case 16: return row[x * 2] | (row[x * 2 + 1] << 8);
    case 24: return (row[x * 3] << 16) | (row[x * 3 + 1] << 8) | row[x * 3 + 2];
    default: return row[x * 4] | (row[x * 4 + 1] << 8) | (row[x * 4 + 2] << 16) | (uint32_t(row[x * 4 + 3]) << 24);
  }
}

void convert_row(const uint8_t* row, uint8_t* out, int width, const PixelFormat& format, const RGBQUAD* colors) {
  for (int x = 0; x < width; ++x, out += 3) {
    if (format.depth <= 8) {
      const RGBQUAD& c = colors[indexed_pixel(row, x, format.depth)];
      out[0] = c.rgbBlue;
      out[1] = c.rgbGreen;
      out[2] = c.rgbRed;
    } else {
      uint32_t pixel = packed_pixel(row, x, format.depth);
      out[0] = channel(pixel, format.blue_mask);
      out[1] = channel(pixel, format.green_mask);
      out[2] = channel(pixel, format.red_mask);
    }
  }
}

}  // namespace

uint8_t channel(uint32_t pixel, uint32_t mask) {
  // A missing channel reads as 0, which also avoids dividing by a zero top.
  if (!mask) return 0;
  uint32_t top = mask >> trailing_zeros(mask);
  uint32_t value = (pixel & mask) >> trailing_zeros(mask);
  // The product is 64-bit because a wide mask would overflow 32 bits. With mask 0x07E0, a value of
  // 31 gives 31 * 255 / 63 = 125.
  return static_cast<uint8_t>(static_cast<uint64_t>(value) * 255 / top);
}

HBITMAP convert_to_24bit(const uint8_t* bits, uint32_t pitch, int width, int height, const PixelFormat& format,
                         const RGBQUAD* colors) {
  void* out = nullptr;
  HBITMAP bitmap = create_dib_section(width, height, {24, 0xFF0000, 0x00FF00, 0x0000FF}, nullptr, &out);
  // Without source pixels the new bitmap is returned unfilled.
  if (!bitmap || !bits) return bitmap;
  // Output rows have their own padding: 5 pixels take 15 bytes, padded to 16.
  uint32_t out_pitch = row_length(width, 24);
  for (int y = 0; y < height; ++y) {
    convert_row(bits + y * pitch, static_cast<uint8_t*>(out) + y * out_pitch, width, format, colors);
  }
  GdiFlush();
  return bitmap;
}

}  // namespace kz
