#pragma once
// How an image lays out one pixel.
#include <cstdint>

namespace kz {

struct PixelFormat {
  uint8_t depth;  // 1, 2, 4, 8, 16, 24 or 32 bits per pixel
  uint32_t red_mask, green_mask, blue_mask;
};

}  // namespace kz
