#include "graphics/canvas/image_drawing.h"

#include "graphics/canvas/transparent_copy.h"
#include "graphics/image/image.h"

namespace kz {

namespace {

// The image's bitmap out of its own canvas's device context while another canvas draws it.
class BitmapLoan {
 public:
  BitmapLoan(CImage& image, const CCanvas* borrower) : image_(image), lent_(image.lend_bitmap(borrower)) {}
  ~BitmapLoan() {
    if (lent_) image_.take_back_bitmap();
  }
  BitmapLoan(const BitmapLoan&) = delete;
  BitmapLoan& operator=(const BitmapLoan&) = delete;

 private:
  CImage& image_;
  bool lent_;
};

void copy_from(HDC target, HDC source, const ImageCopy& copy, CopyMode mode) {
  if (mode == CopyMode::Scaled) {
    StretchBlt(target, copy.x, copy.y, copy.w, copy.h, source, copy.src_x, copy.src_y, copy.src_w, copy.src_h, SRCCOPY);
  } else {
    BitBlt(target, copy.x, copy.y, copy.w, copy.h, source, copy.src_x, copy.src_y, SRCCOPY);
  }
}

// memory is the canvas's kept memory context; the bitmap leaves it again at once, as a
// bitmap can be selected into one device context only and the image's own canvas needs it.
void copy_through_memory_dc(HDC target, HDC memory, HBITMAP bitmap, const ImageCopy& copy, CopyMode mode) {
  HGDIOBJ previous = SelectObject(memory, bitmap);
  copy_from(target, memory, copy, mode);
  SelectObject(memory, previous);
}

}  // namespace

HRESULT draw_image_bitmap(HDC target, HDC memory, CImage& image, const CCanvas* canvas, const ImageCopy& copy,
                          CopyMode mode) {
  // An image drawn on by a canvas of its own is copied from that canvas's device context, which
  // holds its bitmap: taking the bitmap out and putting it back cost two selections a draw.
  if (mode != CopyMode::Transparent) {
    if (HDC own = image.own_canvas_dc(canvas)) return copy_from(target, own, copy, mode), S_OK;
  }
  BitmapLoan loan(image, canvas);
  HBITMAP bitmap = image.device_bitmap();
  if (!bitmap) return E_FAIL;
  if (mode == CopyMode::Transparent) {
    TransparentArea area = {copy.x, copy.y, copy.w, copy.h, copy.src_x, copy.src_y};
    if (!transparent_copy(target, bitmap, area, image.transparent_color())) return E_OUTOFMEMORY;
  } else {
    if (!memory) return E_OUTOFMEMORY;
    copy_through_memory_dc(target, memory, bitmap, copy, mode);
  }
  return S_OK;
}

}  // namespace kz
