#pragma once
// The style a canvas draws with, and a drawing operation that runs other code on a
// canvas's device context (the text foundries): a fresh pen and brush of the style,
// selected for the operation and deleted afterwards, with the device context's whole
// state saved and restored around it. The canvas's own primitives use its kept pens and
// brushes instead (drawing_tools.h).
#include <windows.h>

namespace kz {

struct DrawingStyle {
  int pen_style;
  int pen_width;
  COLORREF pen_color;
  bool filled;
  COLORREF brush_color;
};

class DrawingScope {
 public:
  DrawingScope(HDC dc, const DrawingStyle& style);
  ~DrawingScope();
  DrawingScope(const DrawingScope&) = delete;
  DrawingScope& operator=(const DrawingScope&) = delete;
  // False when there is no device context or the pen could not be made: draw nothing.
  bool ready() const { return pen_ != nullptr; }

 private:
  HDC dc_;
  HPEN pen_ = nullptr;
  HBRUSH brush_ = nullptr;  // null for the stock null brush
  HGDIOBJ saved_pen_ = nullptr;
  HGDIOBJ saved_brush_ = nullptr;
};

}  // namespace kz
