#pragma once
// Drawing an image's bitmap onto a canvas's device context.
#include <windows.h>

#include "graphics/canvas/drawing_scope.h"

namespace kz {

class CCanvas;
class CImage;

// Target rectangle in device coordinates and source rectangle in image pixels.
struct ImageCopy {
  int x, y, w, h;
  int src_x, src_y, src_w, src_h;
};

enum class CopyMode { Plain, Transparent, Scaled };

// One drawing operation that copies the image (lent by its own canvas for the time)
// with BitBlt, the transparent copy or StretchBlt. E_FAIL when the pen cannot be made.
HRESULT draw_image_bitmap(HDC target, const DrawingStyle& style, CImage& image, const CCanvas* canvas,
                          const ImageCopy& copy, CopyMode mode);

}  // namespace kz
