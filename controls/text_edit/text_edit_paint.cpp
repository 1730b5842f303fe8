#include "controls/text_edit/text_edit.h"

#include <algorithm>

#include "graphics/canvas/kept_drawing_tools.h"
#include "module/module.h"

namespace kz {

void CTextEdit::fill_rect(ICanvasInternal* canvas, int x, int y, int w, int h, long colour) {
  canvas->put_BrushStyle(KZ_BRUSH_FILLED);
  canvas->put_BrushColor(colour);
  canvas->put_PenColor(colour);
  canvas->put_PenPattern(KZ_PEN_PATTERN_SOLID);
  canvas->put_PenWidth(1);
  canvas->DrawRectangle(static_cast<short>(x), static_cast<short>(y), static_cast<short>(w), static_cast<short>(h));
}

void CTextEdit::fill_span(ICanvasInternal* canvas, int x, int y, int w, int h, long back, long rule) {
  if (w <= 0 || h <= 0) return;
  if (back != -1) fill_rect(canvas, x, y, w, h, back);
  if (underline_ != KZ_UNDERLINE_STYLE_NONE && multi_) draw_rule(canvas, y + h - 1, x, x + w, rule);
}

// One rule from x1 up to x2 (not drawn) as the look has it, so that a span drawn again
// looks like the rule it covers: the UIQ dots are single pixels every 2 px counted from
// the margin, and the large Palm OS device doubles each rule one pixel higher.
void CTextEdit::draw_rule(ICanvasInternal* canvas, long y, int x1, int x2, long colour) {
  const bool pixels = underline_ == KZ_UNDERLINE_STYLE_DOT && effective_appearance() == 4;
  const bool doubled = module()->TargetStyle() == 800 && (appearance_ == -1 || appearance_ == 0 || appearance_ == 5);
  canvas->put_PenColor(colour);
  canvas->put_PenPattern(underline_ == KZ_UNDERLINE_STYLE_DOT ? KZ_PEN_PATTERN_DOT : KZ_PEN_PATTERN_SOLID);
  const int origin = margin_ - static_cast<int>(h_offset_);
  for (int pass = 0; pass < (doubled ? 2 : 1); ++pass) {
    short wy = static_cast<short>(y - pass);
    if (pixels) {
      for (int x = x1 + ((x1 - origin) & 1); x < x2; x += 2) canvas->put_Pixel(static_cast<short>(x), wy, colour);
    } else {
      // The canvas leaves a line's end point out, as the system's lines do.
      canvas->DrawHorizontalLine(wy, static_cast<short>(x1), static_cast<short>(x2));
    }
  }
}

HRESULT CTextEdit::paint(ICanvasInternal* canvas) {
  const long back = enabled_ ? back_.drawn : back_disabled_.drawn;
  const long fore = enabled_ ? fore_.drawn : fore_disabled_.drawn;
  const long rule = enabled_ ? underline_color_.drawn : underline_disabled_.drawn;
  const int lh = std::max(line_h_, 1);
  short height = 0;
  window_->get_Height(&height);
  fill_rect(canvas, 0, 0, window_w_, height, back);

  if (underline_ != KZ_UNDERLINE_STYLE_NONE && multi_) {
    int x1 = margin_ - static_cast<int>(h_offset_), x2 = internal_w_ - right_margin_ - static_cast<int>(h_offset_);
    // From the bottom of the content up, but only the rules that show.
    long first = content_h_ - 1;
    long lowest_shown = v_offset_ + internal_h_ + 1;
    if (first > lowest_shown) first -= ((first - lowest_shown) / lh) * lh;
    for (long y = first; y > 0 && y >= v_offset_ - 1; y -= lh) draw_rule(canvas, y - v_offset_, x1, x2, rule);
  }

  const auto& lines = layout_.lines();
  if (lines.empty()) return S_OK;
  canvas->put_CurrentFont(font());
  int base = line_shift_ - static_cast<int>(top_line_);
  int first = multi_ ? std::max(0, static_cast<int>((v_offset_ - text_offset_) / lh) + base) : 0;
  int last = multi_ ? std::min(static_cast<int>(lines.size()) - 1, first + visible_lines_ + 1) : 0;
  const std::u16string& shown = display();
  bool selection = focused_ && !locked_ && !sel_.empty();
  for (int i = first; i <= last; ++i) {
    const text_edit::Line& l = lines[static_cast<size_t>(i)];
    int y = static_cast<int>(line_y(i) - v_offset_);
    if (y >= height) break;
    int origin = line_origin(l.width) - static_cast<int>(h_offset_);
    Ref<HostString> line_text;
    HRESULT hr =
        make_string(shown.substr(static_cast<size_t>(l.start), static_cast<size_t>(l.length)), line_text.put());
    if (FAILED(hr)) return hr;
    // The line in up to three spans: before, inside and after the selection.
    int32_t cuts[4] = {l.start, l.start, l.start + l.length, l.start + l.length};
    if (selection && sel_.start < l.start + l.length + 1 && sel_.end > l.start) {
      cuts[1] = std::clamp(sel_.start, l.start, l.start + l.length);
      cuts[2] = std::clamp(sel_.end, l.start, l.start + l.length);
    } else {
      cuts[1] = cuts[2] = l.start + l.length;
    }
    for (int span = 0; span < 3; ++span) {
      int32_t from = cuts[span], to = cuts[span + 1];
      if (to <= from && !(span == 2)) continue;
      bool selected = span == 1;
      int x = origin + layout_.width_of(shown, l.start, from);
      int w = layout_.width_of(shown, from, to);
      if (span == 2) w = std::max(w, window_w_ - x);  // the tail reaches the right edge
      long span_back = selected ? back_selected_.drawn : back;
      long span_rule = selected ? underline_selected_.drawn : rule;
      // The whole box has the background already: only a selected span is filled again,
      // so that nothing cuts into a glyph that reaches past its advance.
      if (span_back != back) fill_span(canvas, x, y, w, lh, span_back, span_rule);
      if (to <= from) continue;
      canvas->put_BrushStyle(KZ_BRUSH_EMPTY);
      canvas->put_PenColor(selected ? fore_selected_.drawn : fore);
      canvas->put_PenPattern(KZ_PEN_PATTERN_SOLID);
      canvas->DrawTextRange(static_cast<short>(x), static_cast<short>(y), line_text.get(), from - l.start, to - from);
      fill_span(canvas, x, y, w, lh, -1, span_rule);
    }
  }
  return S_OK;
}

STDMETHODIMP CTextEdit::Painting(IWindow*, ICanvas* canvas) {
  Ref<ICanvasInternal> target;
  if (!canvas || !window_ || FAILED(canvas->QueryInterface(__uuidof(ICanvasInternal), target.put_void()))) {
    return S_OK;
  }
  Ref<ITextEditInternal> keep = Ref<ITextEditInternal>::share(this);
  RecalcLayout();
  KeptDrawingTools tools(canvas);  // the next window's painter finds the canvas as the box did
  painting_ = true;
  HRESULT hr = paint(target.get());
  painting_ = false;
  return hr;
}

}  // namespace kz
