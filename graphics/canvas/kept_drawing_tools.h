#pragma once
// Keeps a canvas's drawing tools (pen, brush and font) as they were: painting code that
// changes them for its own drawing leaves the canvas as the next painter of the same paint
// expects it, since a window's painting hands the canvas on without resetting it.
#include <windows.h>

#include "kzcore.h"

namespace kz {

class KeptDrawingTools {
 public:
  explicit KeptDrawingTools(ICanvas* canvas) : canvas_(canvas) {
    canvas_->get_PenColor(&pen_color_);
    canvas_->get_PenWidth(&pen_width_);
    canvas_->get_PenPattern(&pen_pattern_);
    canvas_->get_BrushColor(&brush_color_);
    canvas_->get_BrushStyle(&brush_style_);
    canvas_->get_CurrentFont(&font_);
  }
  ~KeptDrawingTools() {
    canvas_->put_PenColor(pen_color_);
    canvas_->put_PenWidth(pen_width_);
    canvas_->put_PenPattern(pen_pattern_);
    canvas_->put_BrushColor(brush_color_);
    canvas_->put_BrushStyle(brush_style_);
    canvas_->put_CurrentFont(font_);
  }
  KeptDrawingTools(const KeptDrawingTools&) = delete;
  KeptDrawingTools& operator=(const KeptDrawingTools&) = delete;

  // Shapes filled with color and outlined with it by a solid pen one pixel wide, whatever
  // pen the painting code before left set.
  void fill_with(long color) {
    canvas_->put_PenColor(color);
    canvas_->put_PenWidth(1);
    canvas_->put_PenPattern(KZ_PEN_PATTERN_SOLID);
    canvas_->put_BrushColor(color);
    canvas_->put_BrushStyle(KZ_BRUSH_FILLED);
  }

 private:
  ICanvas* canvas_;
  long pen_color_ = 0, pen_width_ = 1, brush_color_ = 0, font_ = -1;
  PenPatternConstants pen_pattern_ = KZ_PEN_PATTERN_SOLID;
  BrushStyleConstants brush_style_ = KZ_BRUSH_FILLED;
};

}  // namespace kz
