#pragma once
// DIB sections of every depth Win32 offers, and the colour tables of indexed depths.
#include <windows.h>
#include <cstdint>

#include "graphics/image/pixel_format.h"

namespace kz {

// The white-to-black ramp of a grey image of depth 1, 2 or 4: 2^depth entries.
void grey_ramp(uint8_t depth, RGBQUAD* colors);

// A top-down DIB section of the screen; null when Win32 cannot make one. colors
// holds 2^depth entries for indexed depths; bits receives the pixel buffer.
HBITMAP create_dib_section(int width, int height, const PixelFormat& format, const RGBQUAD* colors, void** bits);

// The screen's 256 system palette colours; devices without a palette give the halftone set.
void screen_palette(RGBQUAD* colors);

}  // namespace kz
