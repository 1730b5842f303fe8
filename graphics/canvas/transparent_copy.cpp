/*
 * Builds two opposite monochrome masks from the source, blacks out complementary parts of a target
 * copy and of the source, and ORs the two together off screen. The source bitmap itself is altered
 * on the way, so its rectangle is saved first and written back last. The surfaces select and
 * release the bitmaps, and all must be ready before a pixel is copied.
 */
#include "graphics/canvas/transparent_copy.h"

namespace kz {

namespace {

// A memory device context with its own bitmap selected, both deleted at the end.
class WorkSurface {
 public:
  WorkSurface(HDC like, HBITMAP bitmap) : dc_(CreateCompatibleDC(like)), bitmap_(bitmap) {
    // A missing context or bitmap leaves previous_ null, as does a failed selection, so ok()
    // covers all three.
    if (dc_ && bitmap_) previous_ = SelectObject(dc_, bitmap_);
  }
  ~WorkSurface() {
    if (previous_) SelectObject(dc_, previous_);
    if (bitmap_) DeleteObject(bitmap_);
    if (dc_) DeleteDC(dc_);
  }
  WorkSurface(const WorkSurface&) = delete;
  WorkSurface& operator=(const WorkSurface&) = delete;
  bool ok() const { return previous_ != nullptr; }
  HDC dc() const { return dc_; }

 private:
  HDC dc_;
  HBITMAP bitmap_;
  HGDIOBJ previous_ = nullptr;
};

// The source bitmap selected into a memory context; the bitmap stays the caller's.
class SourceSurface {
 public:
  SourceSurface(HDC like, HBITMAP bitmap) : dc_(CreateCompatibleDC(like)) {
    // GDI refuses a bitmap that is still selected into another device context; ok() is then false.
    if (dc_) previous_ = SelectObject(dc_, bitmap);
  }
  ~SourceSurface() {
    if (previous_) SelectObject(dc_, previous_);
    if (dc_) DeleteDC(dc_);
  }
  SourceSurface(const SourceSurface&) = delete;
  SourceSurface& operator=(const SourceSurface&) = delete;
  bool ok() const { return previous_ != nullptr; }
  HDC dc() const { return dc_; }

 private:
  HDC dc_;
  HGDIOBJ previous_ = nullptr;
};

}  // namespace

bool transparent_copy(HDC target, HBITMAP bitmap, const TransparentArea& a, COLORREF transparent) {
  SourceSurface source(target, bitmap);
  WorkSurface mask_and(target, CreateBitmap(a.w, a.h, 1, 1, nullptr));
  WorkSurface mask_or(target, CreateBitmap(a.w, a.h, 1, 1, nullptr));
  WorkSurface work(target, CreateCompatibleBitmap(target, a.w, a.h));
  WorkSurface save(target, CreateCompatibleBitmap(target, a.w, a.h));
  if (!source.ok() || !mask_and.ok() || !mask_or.ok() || !work.ok() || !save.ok()) return false;
  SetMapMode(source.dc(), GetMapMode(target));

  BitBlt(save.dc(), 0, 0, a.w, a.h, source.dc(), a.src_x, a.src_y, SRCCOPY);
  // Into monochrome, pixels of the background colour become 1: the transparent ones.
  COLORREF background = SetBkColor(source.dc(), transparent);
  BitBlt(mask_or.dc(), 0, 0, a.w, a.h, source.dc(), a.src_x, a.src_y, SRCCOPY);
  // The AND into source below turns mask bits into this context's colours, 1 to background and 0
  // to text, so the background must be white again by then.
  SetBkColor(source.dc(), background);
  BitBlt(mask_and.dc(), 0, 0, a.w, a.h, mask_or.dc(), 0, 0, NOTSRCCOPY);

  BitBlt(work.dc(), 0, 0, a.w, a.h, target, a.x, a.y, SRCCOPY);
  // A transparent pixel has mask bit 1, which becomes white, and the AND keeps the target's
  // colour; bit 0 becomes black and clears the pixel.
  BitBlt(work.dc(), 0, 0, a.w, a.h, mask_or.dc(), 0, 0, SRCAND);                 // background only where transparent
  BitBlt(source.dc(), a.src_x, a.src_y, a.w, a.h, mask_and.dc(), 0, 0, SRCAND);  // transparent pixels black
  // One side is black at each pixel, so OR yields the other: 0x000000 | 0x993300 gives 0x993300.
  BitBlt(work.dc(), 0, 0, a.w, a.h, source.dc(), a.src_x, a.src_y, SRCPAINT);

  BitBlt(target, a.x, a.y, a.w, a.h, work.dc(), 0, 0, SRCCOPY);
  BitBlt(source.dc(), a.src_x, a.src_y, a.w, a.h, save.dc(), 0, 0, SRCCOPY);
  return true;
}

}  // namespace kz
