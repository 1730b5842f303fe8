#pragma once
// The five painters of the scroll bar's styles. They draw in bar coordinates (along
// the bar and across it); the direction only picks which canvas axis is along.
#include "controls/scroll_bar/scroll_model.h"
#include "graphics/canvas/canvas_internal.h"

namespace kz::scroll {

struct PaintState {
  bool vertical = true;
  int length = 0, thickness = 0;  // along and across
  Style style{};
  Thumb thumb;
  long thumb_color = 0, outline_color = 0, shaft_color = 0;  // drawn colours (RGB)
  long extra[5] = {};                                        // UIQ: the translated spare colours 1 to 5
  bool enabled = true;
  Part pressed = Part::None;
};

void paint_bar(ICanvasInternal* canvas, const PaintState& state);

}  // namespace kz::scroll
