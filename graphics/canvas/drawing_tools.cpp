#include "graphics/canvas/drawing_tools.h"

#include <utility>

namespace kz {

// Asking the device context what it holds costs far less than selecting, and keeps the
// rule when other code selected something else into it in between.
bool DrawingTools::select(HDC dc, const DrawingStyle& style, Needs needs) {
  if (!dc) return false;
  if (dc != dc_) {
    release();
    dc_ = dc;
  }
  // Evicted objects go only once they have left the device context, with the call.
  UniquePen stale_pen;
  UniqueBrush stale_brush;
  HPEN pen = pen_for(style, &stale_pen);
  if (!pen) return false;
  // A pen pushed out of the kept ones may still be the device context's (the operations
  // since then needed no pen): the new one takes its place before it is deleted.
  if ((needs & kPen) || stale_pen) hold(OBJ_PEN, pen, held_pen_, original_pen_);
  if ((needs & kPenAndBrush) == kPenAndBrush) {
    // A brush that cannot be made leaves the shape unfilled, as a fresh brush did.
    HGDIOBJ brush = style.filled ? brush_for(style.brush_color, &stale_brush) : nullptr;
    hold(OBJ_BRUSH, brush ? brush : GetStockObject(NULL_BRUSH), held_brush_, original_brush_);
  }
  if (GetTextColor(dc) != style.pen_color) SetTextColor(dc, style.pen_color);
  return true;
}

HPEN DrawingTools::pen_for(const DrawingStyle& style, UniquePen* evicted) {
  for (int i = 0; i < kKept; ++i) {
    Pen& p = pens_[i];
    if (!p.handle || p.style != style.pen_style || p.width != style.pen_width || p.color != style.pen_color) continue;
    if (i > 0) std::swap(pens_[0], pens_[i]);  // the most recent first
    return pens_[0].handle.get();
  }
  HPEN made = CreatePen(style.pen_style, style.pen_width, style.pen_color);
  if (!made) return nullptr;
  *evicted = std::move(pens_[kKept - 1].handle);
  for (int i = kKept - 1; i > 0; --i) pens_[i] = std::move(pens_[i - 1]);
  pens_[0] = Pen{style.pen_style, style.pen_width, style.pen_color, UniquePen(made)};
  return made;
}

HBRUSH DrawingTools::brush_for(COLORREF color, UniqueBrush* evicted) {
  for (int i = 0; i < kKept; ++i) {
    Brush& b = brushes_[i];
    if (!b.handle || b.color != color) continue;
    if (i > 0) std::swap(brushes_[0], brushes_[i]);
    return brushes_[0].handle.get();
  }
  HBRUSH made = CreateSolidBrush(color);
  if (!made) return nullptr;
  *evicted = std::move(brushes_[kKept - 1].handle);
  for (int i = kKept - 1; i > 0; --i) brushes_[i] = std::move(brushes_[i - 1]);
  brushes_[0] = Brush{color, UniqueBrush(made)};
  return made;
}

void DrawingTools::hold(UINT kind, HGDIOBJ object, HGDIOBJ& held, HGDIOBJ& original) {
  if (GetCurrentObject(dc_, kind) == object) return;
  HGDIOBJ previous = SelectObject(dc_, object);
  if (!held) original = previous;  // the first selection into this device context
  held = object;
}

void DrawingTools::give_back(UINT kind, HGDIOBJ held, HGDIOBJ original, int stock) {
  if (!held || GetCurrentObject(dc_, kind) != held) return;
  if (!original || !SelectObject(dc_, original)) SelectObject(dc_, GetStockObject(stock));
}

HDC DrawingTools::memory_dc(HDC dc) {
  if (memory_ && memory_like_ == dc) return memory_.get();
  memory_.reset(CreateCompatibleDC(dc));
  memory_like_ = memory_ ? dc : nullptr;
  return memory_.get();
}

void DrawingTools::release() {
  // The device context may be gone, or its handle reused: give objects back only where
  // one of ours is still what it holds.
  if (dc_) {
    give_back(OBJ_PEN, held_pen_, original_pen_, BLACK_PEN);
    give_back(OBJ_BRUSH, held_brush_, original_brush_, WHITE_BRUSH);
  }
  for (Pen& p : pens_) p = Pen{};
  for (Brush& b : brushes_) b = Brush{};
  memory_.reset();
  memory_like_ = nullptr;
  dc_ = nullptr;
  held_pen_ = held_brush_ = original_pen_ = original_brush_ = nullptr;
}

}  // namespace kz
