/*
 * Brackets one drawing operation: the constructor saves the device context before selecting a new
 * pen and brush, and the destructor puts the old state back before deleting them, as GDI objects
 * must not be deleted while selected.
 */
#include "graphics/canvas/drawing_scope.h"

namespace kz {

DrawingScope::DrawingScope(HDC dc, const DrawingStyle& style) : dc_(dc) {
  if (!dc_) return;
  SaveDC(dc_);
  pen_ = CreatePen(style.pen_style, style.pen_width, style.pen_color);
  if (!pen_) return;
  saved_pen_ = SelectObject(dc_, pen_);
  if (style.filled) brush_ = CreateSolidBrush(style.brush_color);
  // If the solid brush cannot be made, shapes go unfilled while ready() stays true.
  saved_brush_ = SelectObject(dc_, brush_ ? static_cast<HGDIOBJ>(brush_) : GetStockObject(NULL_BRUSH));
  SetTextColor(dc_, style.pen_color);
}

DrawingScope::~DrawingScope() {
  if (!dc_) return;
  RestoreDC(dc_, -1);
  if (saved_pen_) SelectObject(dc_, saved_pen_);
  if (saved_brush_) SelectObject(dc_, saved_brush_);
  if (pen_) DeleteObject(pen_);
  if (brush_) DeleteObject(brush_);
}

}  // namespace kz
