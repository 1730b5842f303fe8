#include "controls/grid/grid_base.h"

#include <algorithm>

#include "controls/grid/grid_text.h"
#include "graphics/canvas/kept_drawing_tools.h"
#include "module/module.h"

namespace kz {

namespace {

using grid::clamp_short;
using grid::Text;

// Grid lines are drawn in a light grey that shows on both light and dark backs.
constexpr long kLineColor = 0x00C0C0C0;
// Text starts this far from a cell's side.
constexpr int kTextInset = 2;

}  // namespace

STDMETHODIMP CGridBase::Painting(IWindow* window, ICanvas* canvas) {
  if (!view_ || window != view_.get() || !canvas) return S_OK;
  Ref<ICanvasInternal> drawing;
  if (FAILED(canvas->QueryInterface(__uuidof(ICanvasInternal), drawing.put_void()))) return S_OK;
  // The clip is kept without the canvas's offset, drawing goes through it: the area to
  // repaint in this window's coordinates is the clip less the offset.
  short cx = 0, cy = 0, cw = 0, ch = 0, xo = 0, yo = 0;
  drawing->GetClipRect(&cx, &cy, &cw, &ch);
  drawing->get_XOffset(&xo);
  drawing->get_YOffset(&yo);
  const short area_x = static_cast<short>(cx - xo), area_y = static_cast<short>(cy - yo);
  auto clip_to = [&](int32_t x, int32_t y, int32_t w, int32_t h) {
    drawing->IntersectClipRect(clamp_short(x + xo), clamp_short(y + yo), clamp_short(w), clamp_short(h));
  };
  // Kept from before the reset: the next window's painter finds the canvas as the grid did.
  KeptDrawingTools tools(canvas);
  drawing->Reset();
  long fore = translate(fore_), back = translate(back_);
  short w = 0, h = 0;
  view_->get_InternalWidth(&w);
  view_->get_InternalHeight(&h);
  drawing->put_BrushStyle(KZ_BRUSH_FILLED);
  drawing->put_BrushColor(back);
  drawing->put_PenColor(back);
  drawing->DrawRectangle(0, 0, w, h);
  if (border()) {
    drawing->put_BrushStyle(KZ_BRUSH_EMPTY);
    drawing->put_PenColor(fore);
    drawing->DrawRectangle(0, 0, w, h);
  }
  long handle = font();
  int rows = model_.visible_rows(), cols = model_.visible_cols();
  for (int r = model_.top; r < model_.top + rows; ++r) {
    for (int c = model_.left; c < model_.left + cols; ++c) {
      int32_t x, y, cellw, cellh;
      model_.cell_rect(r, c, &x, &y, &cellw, &cellh);
      x += border();
      y += border();
      // Only the cells that meet the area being repainted.
      if (x >= area_x + cw || y >= area_y + ch || x + cellw <= area_x || y + cellh <= area_y) continue;
      drawing->SetClipRect(cx, cy, cw, ch);
      clip_to(border(), border(), model_.view_width, model_.view_height);
      clip_to(x, y, cellw, cellh);
      bool selected = model_.is_selected(r, c, enabled_or_design());
      if (owner_draw_) {
        fire_events(1, KZ_EVENT(IGridBaseEvents, PaintCell), canvas, handle, static_cast<short>(r),
                    static_cast<short>(c), clamp_short(x), clamp_short(y), clamp_short(cellw), clamp_short(cellh),
                    selected ? VARIANT_TRUE : VARIANT_FALSE);
        drawing->put_CurrentFont(handle);
      } else {
        paint_cell(canvas, drawing.get(), r, c, x, y, cellw, cellh, selected, fore, back);
      }
    }
  }
  drawing->SetClipRect(cx, cy, cw, ch);
  clip_to(border(), border(), model_.view_width, model_.view_height);
  paint_lines(drawing.get(), rows, cols);
  drawing->SetClipRect(cx, cy, cw, ch);
  return S_OK;
}

void CGridBase::paint_cell(ICanvas* canvas, ICanvasInternal* drawing, int row, int col, int32_t x, int32_t y, int32_t w,
                           int32_t h, bool selected, long fore, long back) {
  // A selected cell shows in the fore colour with the text in the back colour.
  drawing->put_BrushStyle(KZ_BRUSH_FILLED);
  drawing->put_BrushColor(selected ? fore : back);
  drawing->put_PenColor(selected ? fore : back);
  drawing->DrawRectangle(clamp_short(x), clamp_short(y), clamp_short(w), clamp_short(h));
  if (!model_.has_store()) return;
  const Text& text = model_.store().cell(row, col).text;
  if (text.empty()) return;
  Ref<HostString> string;
  if (FAILED(host_text(text, string.put()))) return;
  long handle = font();
  drawing->put_CurrentFont(handle);
  drawing->put_PenColor(selected ? back : fore);
  int16_t align = model_.alignment(col);
  if (model_.flavour().wrapping && wrapped_) {
    HorizontalJustificationConstants hj = align == 1 ? KZ_HJUST_RIGHT : align == 2 ? KZ_HJUST_CENTER : KZ_HJUST_LEFT;
    wrapped_->put_CurrentFont(handle);
    wrapped_->SetBounds(clamp_short(w - 2 * kTextInset), clamp_short(h));
    wrapped_->put_WrappedString(string.get());
    wrapped_->Draw(canvas, clamp_short(x + kTextInset), clamp_short(y), hj, KZ_VJUST_TOP);
    return;
  }
  long tw = 0, th = 0;
  if (fonts_) fonts_->GetStringBounds(handle, string.get(), 0, static_cast<long>(text.size()), &tw, &th);
  int32_t tx = x + kTextInset;
  if (align == 1) tx = x + w - kTextInset - tw;
  if (align == 2) tx = x + (w - tw) / 2;
  int32_t ty = y + (h - th) / 2;
  drawing->DrawText(clamp_short(tx), clamp_short(ty), string.get());
}

// The canvas leaves a line's end point out, as the system's lines do: each line is given the
// first pixel past the last cell so that it reaches the last cell's edge.
void CGridBase::paint_lines(ICanvasInternal* drawing, int rows, int cols) {
  drawing->put_PenColor(kLineColor);
  int32_t right = border() + model_.col_axis().distance(model_.left, model_.left + cols);
  int32_t bottom = border() + model_.row_axis().distance(model_.top, model_.top + rows);
  if (grid_lines_ & 1) {
    int32_t y = border();
    for (int r = model_.top; r < model_.top + rows; ++r) {
      y += model_.row_axis().size(r);
      drawing->DrawHorizontalLine(clamp_short(y - 1), static_cast<short>(border()), clamp_short(right));
    }
  }
  if (grid_lines_ & 2) {
    int32_t x = border();
    for (int c = model_.left; c < model_.left + cols; ++c) {
      x += model_.col_axis().size(c);
      drawing->DrawVerticalLine(clamp_short(x - 1), static_cast<short>(border()), clamp_short(bottom));
    }
  }
}

}  // namespace kz
