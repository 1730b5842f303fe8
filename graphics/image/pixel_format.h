#pragma once
// How an image lays out one pixel.
#include <cstdint>

namespace kz {

struct PixelFormat {
  uint8_t depth;  // 1, 2, 4, 8, 16, 24 or 32 bits per pixel
  uint32_t red_mask, green_mask, blue_mask;
};

// Whether the channel masks of a packed pixel of depth bits can be read: each one run of bits
// (or none), inside the pixel, apart from the others. A mask past the pixel loses its channel.
constexpr bool mask_fits_pixel(uint32_t depth, uint32_t mask) {
  const uint64_t pixel = depth >= 32 ? 0xFFFFFFFFull : (1ull << depth) - 1;
  return mask <= pixel && ((mask + (mask & (0u - mask))) & mask) == 0;  // the lowest bit carries through the run
}
constexpr bool masks_fit_pixel(uint32_t depth, uint32_t red, uint32_t green, uint32_t blue) {
  return mask_fits_pixel(depth, red) && mask_fits_pixel(depth, green) && mask_fits_pixel(depth, blue) &&
         (red & green) == 0 && (red & blue) == 0 && (green & blue) == 0;
}

}  // namespace kz
