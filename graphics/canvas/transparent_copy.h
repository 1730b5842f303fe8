#pragma once
// Copies a bitmap except the pixels of one colour, with the monochrome-mask
// method that works on every device depth.
#include <windows.h>

namespace kz {

struct TransparentArea {
  int x, y, w, h;    // target rectangle
  int src_x, src_y;  // source position in the bitmap
};

// False when the work bitmaps cannot be made; the target is then untouched.
bool transparent_copy(HDC target, HBITMAP bitmap, const TransparentArea& area, COLORREF transparent);

}  // namespace kz
