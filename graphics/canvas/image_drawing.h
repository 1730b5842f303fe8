#pragma once
// Drawing an image's bitmap onto a canvas's device context.
#include <windows.h>

namespace kz {

class CCanvas;
class CImage;

// Target rectangle in device coordinates and source rectangle in image pixels.
struct ImageCopy {
  int x, y, w, h;
  int src_x, src_y, src_w, src_h;
};

enum class CopyMode { Plain, Transparent, Scaled };

// Copies the image (lent by its own canvas for the time) with BitBlt, the transparent copy
// or StretchBlt; memory is a memory device context like target, kept by the canvas.
// The caller has begun the drawing operation.
HRESULT draw_image_bitmap(HDC target, HDC memory, CImage& image, const CCanvas* canvas, const ImageCopy& copy,
                          CopyMode mode);

}  // namespace kz
