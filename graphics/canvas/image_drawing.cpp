#include "graphics/canvas/image_drawing.h"

#include "graphics/canvas/transparent_copy.h"
#include "graphics/image/image.h"

namespace kz {

namespace {

// The image's bitmap, or its temporary 24-bit copy, deleted when done.
class DeviceBitmap {
 public:
  explicit DeviceBitmap(const CImage& image) : bitmap_(image.device_bitmap(&temporary_)) {}
  ~DeviceBitmap() {
    if (temporary_ && bitmap_) DeleteObject(bitmap_);
  }
  DeviceBitmap(const DeviceBitmap&) = delete;
  DeviceBitmap& operator=(const DeviceBitmap&) = delete;
  HBITMAP get() const { return bitmap_; }

 private:
  bool temporary_ = false;
  HBITMAP bitmap_;
};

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

void copy_through_memory_dc(HDC target, HBITMAP bitmap, const ImageCopy& copy, CopyMode mode) {
  HDC source = CreateCompatibleDC(target);
  HGDIOBJ previous = SelectObject(source, bitmap);
  if (mode == CopyMode::Scaled) {
    StretchBlt(target, copy.x, copy.y, copy.w, copy.h, source, copy.src_x, copy.src_y, copy.src_w, copy.src_h,
               SRCCOPY);
  } else {
    BitBlt(target, copy.x, copy.y, copy.w, copy.h, source, copy.src_x, copy.src_y, SRCCOPY);
  }
  SelectObject(source, previous);
  DeleteDC(source);
}

}  // namespace

HRESULT draw_image_bitmap(HDC target, const DrawingStyle& style, CImage& image, const CCanvas* canvas,
                          const ImageCopy& copy, CopyMode mode) {
  BitmapLoan loan(image, canvas);
  DrawingScope scope(target, style);
  if (!scope.ready()) return E_FAIL;
  DeviceBitmap bitmap(image);
  if (!bitmap.get()) return E_FAIL;
  if (mode == CopyMode::Transparent) {
    TransparentArea area = {copy.x, copy.y, copy.w, copy.h, copy.src_x, copy.src_y};
    if (!transparent_copy(target, bitmap.get(), area, image.transparent_color())) return E_OUTOFMEMORY;
  } else {
    copy_through_memory_dc(target, bitmap.get(), copy, mode);
  }
  return S_OK;
}

}  // namespace kz
