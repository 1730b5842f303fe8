#include "controls/scroll_bar/scroll_painters.h"

#include <algorithm>

namespace kz::scroll {

namespace {

constexpr long kPocketArrowBox = 0xAAAAAA;
constexpr long kArrowEnabled = 0x000000, kArrowDisabled = 0x555555;
// The fixed shades of the Series 80/60 look besides its style colours.
constexpr long kS80Dark = 0x222222, kS80Mid = 0x666666, kS80Light = 0xF0B0B0, kS80Pressed = 0xFF0000;

// Drawing in bar coordinates.
class Bar {
 public:
  Bar(ICanvasInternal* canvas, bool vertical) : c_(canvas), vertical_(vertical) {}

  void box(int along, int across, int along_len, int across_len, long fill, long outline) {
    if (along_len <= 0 || across_len <= 0) return;
    c_->put_BrushStyle(KZ_BRUSH_FILLED);
    c_->put_BrushColor(fill);
    c_->put_PenColor(outline);
    c_->put_PenPattern(KZ_PEN_PATTERN_SOLID);
    c_->put_PenWidth(1);
    if (vertical_) {
      c_->DrawRectangle(s(across), s(along), s(across_len), s(along_len));
    } else {
      c_->DrawRectangle(s(along), s(across), s(along_len), s(across_len));
    }
  }
  void fill(int along, int across, int along_len, int across_len, long color) {
    box(along, across, along_len, across_len, color, color);
  }
  // A line across the bar at along, from across a to b.
  void across_line(int along, int a, int b, long color) {
    c_->put_PenColor(color);
    c_->put_PenWidth(1);
    c_->put_PenPattern(KZ_PEN_PATTERN_SOLID);
    if (vertical_) {
      c_->DrawHorizontalLine(s(along), s(a), s(b));
    } else {
      c_->DrawVerticalLine(s(along), s(a), s(b));
    }
  }
  // A filled triangle with its tip at (tip, middle) and its base at base from middle - half
  // to middle + half.
  void arrow(int tip, int base, int middle, int half, long color) {
    c_->put_BrushStyle(KZ_BRUSH_FILLED);
    c_->put_BrushColor(color);
    c_->put_PenColor(color);
    c_->put_PenWidth(1);
    if (vertical_) {
      c_->DrawTriangle(s(middle), s(tip), s(middle - half), s(base), s(middle + half), s(base));
    } else {
      c_->DrawTriangle(s(tip), s(middle), s(base), s(middle - half), s(base), s(middle + half));
    }
  }

 private:
  static short s(int v) { return static_cast<short>(v); }
  ICanvasInternal* c_;
  bool vertical_;
};

// The arrow length that fits: both arrows share a bar too short for them.
int fitted_arrow(const PaintState& p) { return std::min(p.style.arrow_length, p.length / 2); }

void grips(Bar& bar, const PaintState& p, int thumb_start, int from, int to, long color) {
  if (p.thumb.length <= 5) return;
  int middle = thumb_start + p.thumb.length / 2;
  for (int d : {-2, 0, 2}) bar.across_line(middle + d, from, to, color);
}

// Pocket PC, the model of the others: arrow boxes, the shaft, the thumb with grips.
void paint_pocket_pc(Bar& bar, const PaintState& p) {
  int arrow = fitted_arrow(p);
  long triangle = p.enabled ? kArrowEnabled : kArrowDisabled;
  bar.box(arrow - 1, 0, p.thumb.shaft + 2, p.thickness, p.shaft_color, p.outline_color);
  if (arrow > 0) {
    bar.box(0, 0, arrow, p.thickness, kPocketArrowBox, p.outline_color);
    bar.box(p.length - arrow, 0, arrow, p.thickness, kPocketArrowBox, p.outline_color);
    int m = arrow / 2 + 1;
    bar.arrow(m - 3, m, 6, 3, triangle);
    bar.arrow(p.length - 1 - (m - 3), p.length - 1 - m, 6, 3, triangle);
  }
  int start = p.thumb.offset + arrow - 1;
  bar.box(start, 0, p.thumb.length + 2, p.thickness, p.thumb_color, p.outline_color);
  grips(bar, p, start + 1, 3, 10, p.outline_color);
}

// Palm OS and its larger form: bare triangles, a thin shaft and a solid thumb.
void paint_palm(Bar& bar, const PaintState& p) {
  int arrow = fitted_arrow(p);
  long triangle = p.enabled ? p.outline_color : kArrowDisabled;
  int middle = p.thickness / 2;
  int half = p.style.arrow_size_a;
  if (arrow > 0) {
    bar.arrow(0, arrow - 2, middle, half, triangle);
    bar.arrow(p.length - 1, p.length - arrow + 1, middle, half, triangle);
  }
  bar.fill(arrow, middle, p.thumb.shaft, 1, p.shaft_color);
  int start = p.thumb.offset + arrow;
  bar.box(start, 1, p.thumb.length, std::max(1, p.thickness - 2), p.thumb_color, p.outline_color);
}

// Series 80 and Series 60: no arrows, a framed shaft and a shaded thumb.
void paint_series80(Bar& bar, const PaintState& p) {
  bar.box(0, 0, p.thumb.shaft, p.thickness, p.shaft_color, kS80Mid);
  long thumb = p.pressed != Part::None ? kS80Pressed : p.thumb_color;
  bar.box(p.thumb.offset, 1, p.thumb.length, p.thickness - 2, thumb, kS80Dark);
  if (p.thumb.length > 4) bar.across_line(p.thumb.offset + 1, 2, p.thickness - 3, kS80Light);
  bar.fill(0, p.thickness - 1, p.thumb.shaft, 1, p.outline_color);
}

// UIQ: boxed arrows in the spare colours, a shaft and a thumb with a grip.
void paint_uiq(Bar& bar, const PaintState& p) {
  int arrow = fitted_arrow(p);
  int middle = p.thickness / 2;
  long triangle = p.enabled ? p.extra[3] : kArrowDisabled;
  bar.box(arrow, 0, p.thumb.shaft, p.thickness, p.shaft_color, p.outline_color);
  if (arrow > 0) {
    bar.box(0, 0, arrow, p.thickness, p.extra[1], p.outline_color);
    bar.box(p.length - arrow, 0, arrow, p.thickness, p.extra[1], p.outline_color);
    int tip = (arrow - p.style.arrow_size_a) / 2;
    bar.arrow(tip, tip + p.style.arrow_size_a, middle, p.style.arrow_size_b / 2, triangle);
    bar.arrow(p.length - 1 - tip, p.length - 1 - tip - p.style.arrow_size_a, middle, p.style.arrow_size_b / 2,
              triangle);
  }
  int start = p.thumb.offset + arrow;
  bar.box(start, 1, p.thumb.length, p.thickness - 2, p.thumb_color, p.outline_color);
  grips(bar, p, start, 3, p.thickness - 4, p.extra[4]);
}

}  // namespace

void paint_bar(ICanvasInternal* canvas, const PaintState& state) {
  if (!canvas || state.length <= 0 || state.thickness <= 0) return;
  Bar bar(canvas, state.vertical);
  switch (state.style.painter) {
    case Painter::PocketPC: paint_pocket_pc(bar, state); break;
    case Painter::Palm:
    case Painter::PalmLarge: paint_palm(bar, state); break;
    case Painter::Series80: paint_series80(bar, state); break;
    case Painter::UIQ: paint_uiq(bar, state); break;
  }
}

}  // namespace kz::scroll
