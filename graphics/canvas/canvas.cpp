/*
 * Keeps the drawing state of a canvas and carries out its shapes, copies, images, text and
 * clipping on a GDI device context. attach or put_DC supplies the device context; pen, brush and
 * font setters only store values, which style() gathers and tools_ selects when an operation
 * draws. Most operations take positions relative to the canvas and turn them into device positions
 * with device_x and device_y, in wrapping 16-bit arithmetic. The clip rectangle is stored apart
 * from the origin, and apply_clip passes it to GDI. The BSTR and IImage overloads convert their
 * argument and forward to the HostString and IUnknown ones.
 */
#include "graphics/canvas/canvas.h"

#include <algorithm>
#include <cstdint>

#include "graphics/canvas/image_drawing.h"
#include "graphics/image/image.h"
#include "module/automation.h"
#include "module/module.h"
#include "module/module_services.h"

namespace kz {

namespace {

// Canvas arithmetic is 16-bit: sums wrap around and read back as signed.
short wrap16(int value) { return static_cast<short>(static_cast<uint16_t>(value)); }

// Clips one axis of a copy inside [low, high): the side further left (or up) moves
// in to low first, the copy's length is then cut at high.
void clip_copy_span(short& nearer, short& farther, short& length, short low, short high) {
  // Both sides move by the same cut, so each pixel keeps its partner. With low 0, nearer -3,
  // farther 5 and length 10, the cut is 3: nearer becomes 0, farther 8 and length 7.
  if (nearer < low) {
    short cut = wrap16(low - nearer);
    nearer = low;
    farther = wrap16(farther + cut);
    length = wrap16(length - cut);
  }
  // farther starts at or beyond nearer, so it can be below low here only after a 16-bit
  // wraparound.
  if (farther < low) farther = low;
  // With farther 8, length 7 and high 12 the length becomes 4. A farther side beyond high gives a
  // negative length, which the caller must test for.
  if (farther + length >= high) length = wrap16(high - farther);
}

// Orders the two positions so that clip_copy_span gets the smaller one first. They are passed by
// reference, so the caller's source and target are adjusted whichever way round they go.
void clip_copy_axis(short& source, short& target, short& length, short low, short high) {
  if (source < target) {
    clip_copy_span(source, target, length, low, high);
  } else {
    clip_copy_span(target, source, length, low, high);
  }
}

}  // namespace

// The destructor body runs before the members are destroyed, so the tools are released while the
// owned device context still exists.
CCanvas::~CCanvas() { tools_.release(); }

void CCanvas::attach(IUnknown* owner, OwnerHold hold, HDC dc, short x, short y, short w, short h) {
  // The pens and brushes are kept selected in the current device context, so they must be released
  // before dc_ changes or an owned context is replaced.
  tools_.release();
  // Only a memory device context is taken over; any other kind stays with whoever supplied it.
  // Attaching the same handle again skips the reset, which would otherwise delete the context
  // about to be used.
  if (owned_dc_.get() != dc) owned_dc_.reset(GetObjectType(dc) == OBJ_MEMDC ? dc : nullptr);
  dc_ = dc;
  facts_ = DeviceFacts();
  SetBkMode(dc_, TRANSPARENT);
  // owner_ is a plain pointer in both cases. With NotReferenced nothing here keeps the owner
  // alive, so it must outlive its use by get_Palette.
  held_owner_.assign(hold == OwnerHold::Referenced ? owner : nullptr);
  owner_ = owner;
  left_ = clip_x_ = x;
  top_ = clip_y_ = y;
  width_ = clip_width_ = w;
  height_ = clip_height_ = h;
  if (clip_region_) {
    SetRectRgn(clip_region_.get(), x, y, x + w, y + h);
  } else {
    clip_region_.reset(CreateRectRgn(x, y, x + w, y + h));
  }
  // GDI selects a copy of the region, so a later change to clip_region_ has no effect until it is
  // selected again, as apply_clip does.
  SelectClipRgn(dc_, clip_region_.get());
}

// x_offset_ already contains the offsetter, so it must not be added again. With left_ 10,
// x_offset_ -3 and x 5 the result is 12.
short CCanvas::device_x(short x) const { return wrap16(left_ + x_offset_ + x); }
short CCanvas::device_y(short y) const { return wrap16(top_ + y_offset_ + y); }

void CCanvas::apply_clip() {
  // Negative sizes are cut to 0 before the early return, so the stored clip is corrected even when
  // there is no device context yet.
  if (clip_width_ < 0) clip_width_ = 0;
  if (clip_height_ < 0) clip_height_ = 0;
  // The region is first created by attach; until then a clip is only remembered, not selected.
  if (!clip_region_ || !dc_) return;
  // The offsetters shift only the region given to GDI. clip_x_ and clip_y_ stay without them, and
  // so does what GetClipRect reports.
  int x = clip_x_ + x_offsetter_;
  int y = clip_y_ + y_offsetter_;
  SetRectRgn(clip_region_.get(), x, y, x + clip_width_, y + clip_height_);
  SelectClipRgn(dc_, clip_region_.get());
}

DrawingStyle CCanvas::style() const {
  return {static_cast<int>(pen_pattern_), static_cast<short>(pen_width_), static_cast<COLORREF>(pen_color_),
          brush_style_ != KZ_BRUSH_EMPTY, static_cast<COLORREF>(brush_color_)};
}

// Origin, size and offsets.

STDMETHODIMP CCanvas::get_Left(short* result) { return value_out(result, left_); }
STDMETHODIMP CCanvas::put_Left(short value) {
  // The stored clip does not move with the origin. With left_ and clip_x_ both 10, setting left_
  // to 15 makes GetClipRect report -5.
  left_ = value;
  apply_clip();
  return S_OK;
}
STDMETHODIMP CCanvas::get_Top(short* result) { return value_out(result, top_); }
STDMETHODIMP CCanvas::put_Top(short value) {
  top_ = value;
  apply_clip();
  return S_OK;
}
STDMETHODIMP CCanvas::get_Width(short* result) { return value_out(result, width_); }
STDMETHODIMP CCanvas::put_Width(short value) {
  // The size does not limit drawing, since the clip is left alone; Erase is the operation that
  // uses it.
  width_ = value;
  return S_OK;
}
STDMETHODIMP CCanvas::get_Height(short* result) { return value_out(result, height_); }
STDMETHODIMP CCanvas::put_Height(short value) {
  height_ = value;
  return S_OK;
}
// The offsetter is hidden from the caller. With an offsetter of 4, setting XOffset to 10 stores
// 14, and reading it subtracts 4 to give 10 again.
STDMETHODIMP CCanvas::get_XOffset(short* result) { return value_out(result, wrap16(x_offset_ - x_offsetter_)); }
STDMETHODIMP CCanvas::put_XOffset(short value) {
  x_offset_ = wrap16(value + x_offsetter_);
  return S_OK;
}
STDMETHODIMP CCanvas::get_YOffset(short* result) { return value_out(result, wrap16(y_offset_ - y_offsetter_)); }
STDMETHODIMP CCanvas::put_YOffset(short value) {
  y_offset_ = wrap16(value + y_offsetter_);
  return S_OK;
}

// The screen palette belongs to the owner (the shell), which publishes it as ScreenPalette.
STDMETHODIMP CCanvas::get_Palette(IPalette** result) {
  if (!result) return E_POINTER;
  *result = nullptr;
  // There is no owner before attach. An owner that does not answer IShell makes its QueryInterface
  // error the result, with *result left null.
  if (!owner_) return E_FAIL;
  Ref<IShell> shell;
  HRESULT hr = owner_->QueryInterface(IID_IShell, shell.put_void());
  return FAILED(hr) ? hr : shell->get_ScreenPalette(result);
}

// Pen, brush and font: plain state, checked by GDI when an operation draws.

STDMETHODIMP CCanvas::get_PenColor(long* result) { return value_out(result, pen_color_); }
STDMETHODIMP CCanvas::put_PenColor(long value) {
  pen_color_ = value;
  return S_OK;
}
STDMETHODIMP CCanvas::get_PenWidth(long* result) { return value_out(result, pen_width_); }
STDMETHODIMP CCanvas::put_PenWidth(long value) {
  pen_width_ = value;
  return S_OK;
}
STDMETHODIMP CCanvas::get_PenPattern(PenPatternConstants* result) { return value_out(result, pen_pattern_); }
STDMETHODIMP CCanvas::put_PenPattern(PenPatternConstants value) {
  pen_pattern_ = value;
  return S_OK;
}
STDMETHODIMP CCanvas::get_BrushColor(long* result) { return value_out(result, brush_color_); }
STDMETHODIMP CCanvas::put_BrushColor(long value) {
  brush_color_ = value;
  return S_OK;
}
STDMETHODIMP CCanvas::get_BrushStyle(BrushStyleConstants* result) { return value_out(result, brush_style_); }
STDMETHODIMP CCanvas::put_BrushStyle(BrushStyleConstants value) {
  brush_style_ = value;
  return S_OK;
}
STDMETHODIMP CCanvas::get_CurrentFont(long* result) { return value_out(result, current_font_); }
STDMETHODIMP CCanvas::put_CurrentFont(long value) {
  current_font_ = value;
  return S_OK;
}

STDMETHODIMP CCanvas::get_Pixel(short x, short y, long* result) {
  // GDI answers CLR_INVALID for a pixel outside the clip region, which reads as -1 in the result.
  return value_out(result, static_cast<long>(GetPixel(dc_, device_x(x), device_y(y))));
}

STDMETHODIMP CCanvas::put_Pixel(short x, short y, long value) {
  if (!tools_.select(dc_, style(), DrawingTools::kNeither)) return E_FAIL;
  SetPixel(dc_, device_x(x), device_y(y), static_cast<COLORREF>(value));
  return S_OK;
}

// Primitives.

HRESULT CCanvas::draw_polyline(short x1, short y1, short x2, short y2) {
  if (!tools_.select(dc_, style(), DrawingTools::kPen)) return E_FAIL;
  const POINT points[2] = {{device_x(x1), device_y(y1)}, {device_x(x2), device_y(y2)}};
  Polyline(dc_, points, 2);
  return S_OK;
}

STDMETHODIMP CCanvas::DrawLine(short x1, short y1, short x2, short y2) { return draw_polyline(x1, y1, x2, y2); }
STDMETHODIMP CCanvas::DrawHorizontalLine(short y, short x1, short x2) { return draw_polyline(x1, y, x2, y); }
STDMETHODIMP CCanvas::DrawVerticalLine(short x, short y1, short y2) { return draw_polyline(x, y1, x, y2); }

STDMETHODIMP CCanvas::DrawEllipse(short x, short y, short w, short h) {
  // An empty size is a success with nothing drawn, and it returns before the tools are selected,
  // so a pen that cannot be made is not reported.
  if (w < 1 || h < 1) return S_OK;
  if (!tools_.select(dc_, style(), DrawingTools::kPenAndBrush)) return E_FAIL;
  int x0 = device_x(x), y0 = device_y(y);
  // GDI draws nothing for a one-pixel ellipse; scripts expect the dot.
  if (w == 1 && h == 1) {
    SetPixel(dc_, x0, y0, static_cast<COLORREF>(pen_color_));
  } else {
    Ellipse(dc_, x0, y0, x0 + w, y0 + h);
  }
  return S_OK;
}

STDMETHODIMP CCanvas::DrawRectangle(short x, short y, short w, short h) {
  if (w < 1 || h < 1) return S_OK;
  // GDI centres wide pens on the outline; the inset keeps the stroke inside the box.
  short pen = static_cast<short>(pen_width_);
  // With a pen of 3, x 0 and w 10 become x 1 and w 8. The outline then runs along columns 1 and 8,
  // and the stroke covers 0 to 2 and 7 to 9, inside the box.
  if (pen >= 2) {
    x = wrap16(x + pen / 2);
    y = wrap16(y + pen / 2);
    w = wrap16(w + 1 - pen);
    h = wrap16(h + 1 - pen);
  }
  if (!tools_.select(dc_, style(), DrawingTools::kPenAndBrush)) return E_FAIL;
  int x0 = device_x(x), y0 = device_y(y);
  // GDI leaves out the right and bottom edges, so x0 + w covers exactly w columns: from 0 with w
  // 10, columns 0 to 9.
  Rectangle(dc_, x0, y0, x0 + w, y0 + h);
  return S_OK;
}

STDMETHODIMP CCanvas::DrawRoundRectangle(short x, short y, short w, short h, short d) {
  if (w < 1 || h < 1) return S_OK;
  if (!tools_.select(dc_, style(), DrawingTools::kPenAndBrush)) return E_FAIL;
  int x0 = device_x(x), y0 = device_y(y);
  // d is both the width and the height of the corner ellipse, so it is a diameter, not a radius.
  // The inset for wide pens in DrawRectangle is not applied here.
  RoundRect(dc_, x0, y0, x0 + w, y0 + h, d, d);
  return S_OK;
}

STDMETHODIMP CCanvas::DrawTriangle(short x0, short y0, short x1, short y1, short x2, short y2) {
  if (!tools_.select(dc_, style(), DrawingTools::kPenAndBrush)) return E_FAIL;
  const POINT points[3] = {{device_x(x0), device_y(y0)}, {device_x(x1), device_y(y1)}, {device_x(x2), device_y(y2)}};
  // Polygon joins the last point to the first, so three points are enough for a closed outline.
  Polygon(dc_, points, 3);
  return S_OK;
}

STDMETHODIMP CCanvas::InvertRectangle(short x, short y, short w, short h) {
  if (w < 1 || h < 1) return S_OK;
  if (!tools_.select(dc_, style(), DrawingTools::kNeither)) return E_FAIL;
  // DSTINVERT uses no brush and flips the pixels already there, so a second identical call
  // restores them.
  PatBlt(dc_, device_x(x), device_y(y), w, h, DSTINVERT);
  return S_OK;
}

// Fills the canvas's own rectangle in the brush colour; scripts scroll with the
// offsets, and erasing must still cover the whole canvas. The outline is drawn with a
// one-pixel solid pen: a wide pen would spill over the canvas's edges and a broken one
// would leave gaps along them.
STDMETHODIMP CCanvas::Erase() {
  // Changes a copy of the style, so the pen and brush set by the caller are still in force
  // afterwards.
  DrawingStyle fill = style();
  fill.pen_style = PS_SOLID;
  fill.pen_width = 1;
  fill.pen_color = fill.brush_color;
  fill.filled = true;
  if (!tools_.select(dc_, fill, DrawingTools::kPenAndBrush)) return E_FAIL;
  // Leaves out x_offset_ and y_offset_ but keeps the offsetters. With left_ 10, an offsetter of 4
  // and a script offset of -50, the fill still starts at 14.
  int x0 = left_ + x_offsetter_, y0 = top_ + y_offsetter_;
  Rectangle(dc_, x0, y0, x0 + width_, y0 + height_);
  return S_OK;
}

STDMETHODIMP CCanvas::Blit(short xSrc, short ySrc, short xDst, short yDst, short w, short h) {
  if (w < 1 || h < 1) return S_OK;
  // Blit takes its positions as they are: neither the origin nor the offsets are added, and they
  // are compared directly with the stored clip edges.
  short right = wrap16(clip_x_ + clip_width_);
  short bottom = wrap16(clip_y_ + clip_height_);
  // A start exactly on the right or bottom edge passes this test, but clipping then leaves it no
  // length and the second size test returns.
  if (xSrc > right || xDst > right || ySrc > bottom || yDst > bottom) return S_OK;
  clip_copy_axis(xSrc, xDst, w, clip_x_, right);
  clip_copy_axis(ySrc, yDst, h, clip_y_, bottom);
  if (w < 1 || h < 1) return S_OK;  // clipped away: BitBlt would mirror a negative size
  if (!tools_.select(dc_, style(), DrawingTools::kNeither)) return E_FAIL;
  BitBlt(dc_, xDst, yDst, w, h, dc_, xSrc, ySrc, SRCCOPY);
  return S_OK;
}

// Images.

STDMETHODIMP CCanvas::DrawImage(short x, short y, short w, short h, IUnknown* source, short xSrc, short ySrc,
                                RasterOpConstants) {
  // A missing source is treated like an empty size and succeeds. A source that is not a CImage
  // fails.
  if (!source || w < 1 || h < 1) return S_OK;
  CImage* image = self_of<CImage>(source);
  if (!image) return E_FAIL;
  // Cuts the copy to what the image has: for an image 32 wide, xSrc 20 and w 20 give w 12, while
  // xSrc 40 gives -8 and nothing is drawn.
  if (xSrc + w > image->width()) w = wrap16(image->width() - xSrc);
  if (ySrc + h > image->height()) h = wrap16(image->height() - ySrc);
  if (w < 1 || h < 1) return S_OK;  // the source area lies beyond the image
  // Source and target have the same size, so nothing is stretched. The raster operation argument
  // is ignored; whether the image is masked decides the copy mode.
  ImageCopy copy = {device_x(x), device_y(y), w, h, xSrc, ySrc, w, h};
  if (!tools_.select(dc_, style(), DrawingTools::kNeither)) return E_FAIL;
  return draw_image_bitmap(dc_, tools_.memory_dc(dc_), *image, this, copy,
                           image->masked() ? CopyMode::Transparent : CopyMode::Plain);
}

STDMETHODIMP CCanvas::DrawScaledImage(short x, short y, short w, short h, IUnknown* source, short xSrc, short ySrc,
                                      short srcWidth, short srcHeight, RasterOpConstants) {
  if (!source || w < 1 || h < 1) return S_OK;
  CImage* image = self_of<CImage>(source);
  if (!image) return E_FAIL;
  // The source size is passed on as given, without the cut to the image's edges that DrawImage
  // makes.
  ImageCopy copy = {device_x(x), device_y(y), w, h, xSrc, ySrc, srcWidth, srcHeight};
  if (!tools_.select(dc_, style(), DrawingTools::kNeither)) return E_FAIL;
  return draw_image_bitmap(dc_, tools_.memory_dc(dc_), *image, this, copy, CopyMode::Scaled);
}

// Text goes through the foundry of the current font (the module's services). Like a copy it
// needs no pen, but the pen is still made, so one that cannot be made fails the text too;
// the text colour is the pen colour.
STDMETHODIMP CCanvas::DrawText(short x, short y, HostString* string) { return DrawTextRange(x, y, string, 0, -1); }
STDMETHODIMP CCanvas::DrawTextRange(short x, short y, HostString* string, long offset, long length) {
  if (!tools_.select(dc_, style(), DrawingTools::kNeither)) return E_FAIL;
  // The position is converted here, so the text service receives device coordinates.
  return module_services().draw_canvas_text(module(), static_cast<ICanvasInternal*>(this), current_font_, device_x(x),
                                            device_y(y), string, offset, length);
}
STDMETHODIMP CCanvas::DrawTextWrapped(short x, short y, short w, short h,
                                      HorizontalJustificationConstants hJustification,
                                      VerticalJustificationConstants vJustification, HostString* string) {
  // x and y are passed on relative to the canvas, unlike in DrawTextRange. No tools are selected
  // here either.
  return module_services().draw_canvas_wrapped_text(module(), static_cast<ICanvasInternal*>(this), current_font_, x, y,
                                                    w, h, hJustification, vJustification, string);
}

// Clip rectangle.

STDMETHODIMP CCanvas::GetClipRect(short* x, short* y, short* w, short* h) {
  // Reports the clip relative to the origin, the reverse of SetClipRect: with left_ 10, setting x
  // 5 stores 15 and reads back 5. Script offsets play no part in either.
  if (!x || !y || !w || !h) return E_POINTER;
  *x = wrap16(clip_x_ - left_);
  *y = wrap16(clip_y_ - top_);
  *w = clip_width_;
  *h = clip_height_;
  return S_OK;
}

STDMETHODIMP CCanvas::SetClipRect(short x, short y, short w, short h) {
  clip_x_ = wrap16(left_ + x);
  clip_y_ = wrap16(top_ + y);
  clip_width_ = w;
  clip_height_ = h;
  apply_clip();
  return S_OK;
}

STDMETHODIMP CCanvas::IntersectClipRect(short x, short y, short w, short h) {
  short x1 = wrap16(left_ + x), y1 = wrap16(top_ + y);
  short new_left = std::max(x1, clip_x_);
  // The right edge is never less than the left, so areas that do not meet give width 0. For a clip
  // from 0 to 100, a rectangle at 80 of width 50 leaves 80 to 100; one at 120 leaves an empty clip
  // at 120.
  short new_right = std::max(std::min(wrap16(x1 + w), wrap16(clip_x_ + clip_width_)), new_left);
  short new_top = std::max(y1, clip_y_);
  short new_bottom = std::max(std::min(wrap16(y1 + h), wrap16(clip_y_ + clip_height_)), new_top);
  clip_x_ = new_left;
  clip_y_ = new_top;
  clip_width_ = wrap16(new_right - new_left);
  clip_height_ = wrap16(new_bottom - new_top);
  apply_clip();
  return S_OK;
}

// Surface of an image's canvas.

HRESULT CCanvas::surface_value(long* result, long (*value)(const CImage&)) const {
  // Shared by the pitch, depth and mask getters. The reader is a plain function pointer, so the
  // lambdas passed in cannot capture anything.
  if (!result) return E_POINTER;
  if (!surface_) return E_FAIL;
  *result = value(*surface_);
  return S_OK;
}

STDMETHODIMP CCanvas::GetSurface(long* result) {
  if (!result) return E_POINTER;
  if (!surface_) return E_FAIL;
  *result = static_cast<long>(reinterpret_cast<INT_PTR>(surface_->expose_bits()));
  return S_OK;
}
// Succeeds and changes nothing, whether or not the canvas has a surface.
STDMETHODIMP CCanvas::ReleaseSurface() { return S_OK; }
STDMETHODIMP CCanvas::get_SurfacePitch(long* result) {
  return surface_value(result, [](const CImage& image) { return static_cast<long>(image.pitch()); });
}
STDMETHODIMP CCanvas::get_SurfaceDepth(long* result) {
  return surface_value(result, [](const CImage& image) { return static_cast<long>(image.depth()); });
}
STDMETHODIMP CCanvas::get_SurfaceRedMask(long* result) {
  return surface_value(result, [](const CImage& image) { return static_cast<long>(image.format().red_mask); });
}
STDMETHODIMP CCanvas::get_SurfaceGreenMask(long* result) {
  return surface_value(result, [](const CImage& image) { return static_cast<long>(image.format().green_mask); });
}
STDMETHODIMP CCanvas::get_SurfaceBlueMask(long* result) {
  return surface_value(result, [](const CImage& image) { return static_cast<long>(image.format().blue_mask); });
}

// Back to the look of a new script canvas, except that the brush is empty. The
// default font comes from the module; its failure is the result.
STDMETHODIMP CCanvas::Reset() {
  pen_pattern_ = KZ_PEN_PATTERN_SOLID;
  brush_style_ = KZ_BRUSH_EMPTY;
  brush_color_ = 0;
  pen_color_ = 0;
  pen_width_ = 1;
  long font = 0;
  HRESULT hr = module()->DefaultFont(&font);
  // When the module has no font to give, the old one stays, but the pen and brush have already
  // been reset. Origin, offsets and clip are not part of a reset.
  if (SUCCEEDED(hr)) current_font_ = font;
  return hr;
}

// Win32 device.

STDMETHODIMP CCanvas::get_DC(HDC* result) { return value_out(result, dc_); }
STDMETHODIMP CCanvas::put_DC(HDC value) {
  // The tools must leave the old device context before dc_ is replaced, and what was learnt about
  // the old one no longer holds. Ownership does not change: only attach takes over a context.
  if (value != dc_) {
    tools_.release();
    facts_ = DeviceFacts();
  }
  dc_ = value;
  // Runs for an unchanged handle too, so putting the same device context again selects the clip
  // region afresh.
  apply_clip();
  return S_OK;
}
// Hands out the address of a member, so the pointer is valid only as long as the canvas. attach
// and a changed device context reset what it points to.
STDMETHODIMP CCanvas::get_DeviceFacts(DeviceFacts** result) { return value_out(result, &facts_); }
STDMETHODIMP CCanvas::get_xOffsetter(short* result) { return value_out(result, x_offsetter_); }
STDMETHODIMP CCanvas::put_xOffsetter(short value) {
  // Swaps the old offsetter for the new one and keeps the script's own offset: 14 with offsetter 4
  // becomes 17 with offsetter 7, and XOffset still reads 10. The GDI region takes up the new value
  // only at the next apply_clip.
  x_offset_ = wrap16(x_offset_ - x_offsetter_ + value);
  x_offsetter_ = value;
  return S_OK;
}
STDMETHODIMP CCanvas::get_yOffsetter(short* result) { return value_out(result, y_offsetter_); }
STDMETHODIMP CCanvas::put_yOffsetter(short value) {
  y_offset_ = wrap16(y_offset_ - y_offsetter_ + value);
  y_offsetter_ = value;
  return S_OK;
}

// ICanvas2 where it differs from the internal interface.

STDMETHODIMP CCanvas::DrawImage(short x, short y, short w, short h, IImage* source, short xSrc, short ySrc,
                                RasterOpConstants rasterOp) {
  // The cast picks the IUnknown overload; an IImage pointer would lead straight back here.
  return DrawImage(x, y, w, h, static_cast<IUnknown*>(source), xSrc, ySrc, rasterOp);
}

STDMETHODIMP CCanvas::DrawScaledImage(short x, short y, short w, short h, IImage* source, short xSrc, short ySrc,
                                      short srcWidth, short srcHeight, RasterOpConstants rasterOp) {
  return DrawScaledImage(x, y, w, h, static_cast<IUnknown*>(source), xSrc, ySrc, srcWidth, srcHeight, rasterOp);
}

STDMETHODIMP CCanvas::DrawText(short x, short y, BSTR string) {
  // The lambda's HostString parameter selects the other overload, so the BSTR is converted once
  // and the drawing code is shared.
  return with_text(module(), string, [&](HostString* text) { return DrawText(x, y, text); });
}

STDMETHODIMP CCanvas::DrawTextRange(short x, short y, BSTR string, long offset, long length) {
  return with_text(module(), string, [&](HostString* text) { return DrawTextRange(x, y, text, offset, length); });
}

STDMETHODIMP CCanvas::DrawTextWrapped(short x, short y, short w, short h,
                                      HorizontalJustificationConstants hJustification,
                                      VerticalJustificationConstants vJustification, BSTR string) {
  return with_text(module(), string,
                   [&](HostString* text) { return DrawTextWrapped(x, y, w, h, hJustification, vJustification, text); });
}

HRESULT create_canvas(Module* module, REFIID iid, void** result, CCanvas** canvas) {
  // Cleared first so that a failed creation leaves the caller with null, not an old pointer.
  if (canvas) *canvas = nullptr;
  HRESULT hr = create_object<CCanvas>(module, nullptr, iid, result);
  if (SUCCEEDED(hr) && canvas) *canvas = self_of<CCanvas>(static_cast<IUnknown*>(*result));
  return hr;
}

}  // namespace kz
