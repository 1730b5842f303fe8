#pragma once
// Copies of image pixels as 24-bit DIB sections, for images without a bitmap of
// their own (2-bit images, or when Win32 refused the DIB section).
#include <windows.h>
#include <cstdint>

#include "graphics/image/pixel_format.h"

namespace kz {

// colors: the colour table of indexed depths (2^depth entries), else ignored.
HBITMAP convert_to_24bit(const uint8_t* bits, uint32_t pitch, int width, int height, const PixelFormat& format,
                         const RGBQUAD* colors);

// One channel of a pixel, scaled to 0..255 (an 8-bit mask gives the byte itself).
uint8_t channel(uint32_t pixel, uint32_t mask);

}  // namespace kz
