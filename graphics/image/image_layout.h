#pragma once
// Row length of image pixel rows: whole bytes, padded to 4 (the Win32 DIB rule).
#include <cstdint>

namespace kz {

constexpr uint32_t row_length(uint32_t width, uint32_t depth) { return ((width * depth + 7) / 8 + 3) & ~3u; }

constexpr bool is_image_depth(int depth) {
  return depth == 1 || depth == 2 || depth == 4 || depth == 8 || depth == 16 || depth == 24 || depth == 32;
}

}  // namespace kz
