/*
 * Describes an image's pixels to GDI and lets it allocate them. create_dib_section turns a size, a
 * format and a colour table into a bitmap whose pixels the caller can address; grey_ramp and
 * screen_palette fill such tables.
 */
#include "graphics/image/dib_section.h"

#include <cstring>

#include "module/unique.h"

namespace kz {

namespace {

// BITMAPINFO declares a single colour; this has the same layout with room for 256, or for the
// three masks, straight after the header.
struct BitmapInfo {
  BITMAPINFOHEADER header;
  union {
    RGBQUAD colors[256];
    DWORD masks[3];
  };
};

}  // namespace

void grey_ramp(uint8_t depth, RGBQUAD* colors) {
  int count = 1 << depth;
  for (int i = 0; i < count; ++i) {
    // Depth 2 gives 255, 170, 85, 0.
    BYTE level = static_cast<BYTE>(255 * (count - 1 - i) / (count - 1));
    colors[i] = {level, level, level, 0};
  }
}

HBITMAP create_dib_section(int width, int height, const PixelFormat& format, const RGBQUAD* colors, void** bits) {
  *bits = nullptr;
  if (format.depth == 2) return nullptr;  // Win32 has no 2-bit DIB
  BitmapInfo info = {};
  info.header.biSize = sizeof(BITMAPINFOHEADER);
  info.header.biWidth = width;
  info.header.biHeight = -height;  // top row first
  info.header.biPlanes = 1;
  info.header.biBitCount = format.depth;
  info.header.biCompression = BI_RGB;
  if (format.depth <= 8) {
    info.header.biClrUsed = 1u << format.depth;
    std::memcpy(info.colors, colors, sizeof(RGBQUAD) << format.depth);
  } else if (format.depth != 24) {
    // Under BI_RGB, 16-bit pixels would be read as 5-5-5, so the masks must be given explicitly.
    info.header.biCompression = BI_BITFIELDS;
    info.masks[0] = format.red_mask;
    info.masks[1] = format.green_mask;
    info.masks[2] = format.blue_mask;
  }
  HBITMAP bitmap =
      CreateDIBSection(WindowDc(nullptr).get(), reinterpret_cast<BITMAPINFO*>(&info), DIB_RGB_COLORS, bits, nullptr, 0);
  if (!bitmap) *bits = nullptr;
  return bitmap;
}

void screen_palette(RGBQUAD* colors) {
  PALETTEENTRY entries[256] = {};
  WindowDc screen(nullptr);
  UINT count = GetSystemPaletteEntries(screen.get(), 0, 256, entries);
  // If neither palette call fills entries, the zeros above make every colour black.
  if (count < 256) {
    UniqueGdi<HPALETTE> halftone(CreateHalftonePalette(screen.get()));
    count = halftone ? GetPaletteEntries(halftone.get(), 0, 256, entries) : 0;
  }
  for (int i = 0; i < 256; ++i) colors[i] = {entries[i].peBlue, entries[i].peGreen, entries[i].peRed, 0};
}

}  // namespace kz
