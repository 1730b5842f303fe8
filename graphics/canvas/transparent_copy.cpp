#include "graphics/canvas/transparent_copy.h"

#include "module/unique.h"

namespace kz {

namespace {

// A memory device context with a bitmap of its own selected, both deleted at the end.
class WorkSurface {
 public:
  WorkSurface(HDC like, HBITMAP bitmap) : bitmap_(bitmap), surface_(like, bitmap) {}
  bool ok() const { return surface_.ok(); }
  HDC get() const { return surface_.get(); }

 private:
  UniqueBitmap bitmap_;
  BitmapDc surface_;  // after the bitmap: the bitmap leaves the context before it is deleted
};

}  // namespace

bool transparent_copy(HDC target, HBITMAP bitmap, const TransparentArea& a, COLORREF transparent) {
  BitmapDc source(target, bitmap);  // the bitmap stays the caller's
  WorkSurface mask_and(target, CreateBitmap(a.w, a.h, 1, 1, nullptr));
  WorkSurface mask_or(target, CreateBitmap(a.w, a.h, 1, 1, nullptr));
  WorkSurface work(target, CreateCompatibleBitmap(target, a.w, a.h));
  WorkSurface save(target, CreateCompatibleBitmap(target, a.w, a.h));
  if (!source.ok() || !mask_and.ok() || !mask_or.ok() || !work.ok() || !save.ok()) return false;
  SetMapMode(source.get(), GetMapMode(target));

  BitBlt(save.get(), 0, 0, a.w, a.h, source.get(), a.src_x, a.src_y, SRCCOPY);
  // Into monochrome, pixels of the background colour become 1: the transparent ones.
  COLORREF background = SetBkColor(source.get(), transparent);
  BitBlt(mask_or.get(), 0, 0, a.w, a.h, source.get(), a.src_x, a.src_y, SRCCOPY);
  SetBkColor(source.get(), background);
  BitBlt(mask_and.get(), 0, 0, a.w, a.h, mask_or.get(), 0, 0, NOTSRCCOPY);

  BitBlt(work.get(), 0, 0, a.w, a.h, target, a.x, a.y, SRCCOPY);
  BitBlt(work.get(), 0, 0, a.w, a.h, mask_or.get(), 0, 0, SRCAND);                 // background only where transparent
  BitBlt(source.get(), a.src_x, a.src_y, a.w, a.h, mask_and.get(), 0, 0, SRCAND);  // transparent pixels black
  BitBlt(work.get(), 0, 0, a.w, a.h, source.get(), a.src_x, a.src_y, SRCPAINT);

  BitBlt(target, a.x, a.y, a.w, a.h, work.get(), 0, 0, SRCCOPY);
  BitBlt(source.get(), a.src_x, a.src_y, a.w, a.h, save.get(), 0, 0, SRCCOPY);
  return true;
}

}  // namespace kz
