// Where the text edit's lines, caret and scroll bar stand, and the device's shared scroll indicator.
#include "controls/text_edit/text_edit.h"

#include <algorithm>

#include "module/module.h"

namespace kz {

namespace {

// Works out where the lines, the caret and the scroll bar stand from the window's size, the font
// and the alignment. RecalcLayout does this when dirty_ is set: it breaks the text, counts and
// places the lines, then adds or removes the bar. HitTest turns a content point into a character
// index and CaretGeometry goes the other way; content coordinates less h_offset_ and v_offset_ are
// window coordinates. Scrolling by lines goes through set_top_line, which lays out again, moves
// the caret and repaints. The device's indicator is borrowed, and its saved state is put back by
// deactivate_indicator.
constexpr int kCaretInset = 3;  // a single-line box keeps the caret this far inside its edges

bool is_rule_free_appearance(int appearance) { return appearance == 0 || appearance == 4 || appearance == 5; }

}  // namespace

// The content x where a line of this width starts. In a box 100 wide with margins of 2, a line of
// 30 starts at 68 when right-aligned and at 35 when centred. A single line too wide for the box
// starts at 0 in both cases, because h_offset_ cannot go below 0 to reach a negative start.
int CTextEdit::line_origin(int width) {
  switch (align_h_) {
    case KZ_HJUST_RIGHT:
      if (!multi_ && internal_w_ <= width) return 0;
      return internal_w_ - right_margin_ - width;
    case KZ_HJUST_CENTER:
      if (!multi_ && internal_w_ < width) return 0;
      return ((internal_w_ - right_margin_ - margin_) >> 1) - (width >> 1) + margin_;
    default: return margin_;
  }
}

int CTextEdit::max_top_line() const {
  int most = visible_lines_ <= 1 ? total_lines_ - 1 : total_lines_ - visible_lines_ + 1;
  return std::max(most, 0);
}

// Lines stand one line height apart from the alignment's offset; line_shift_ - top_line_
// is the alignment's own shift.
int CTextEdit::line_y(int line) const { return text_offset_ + (line - (line_shift_ - top_line_)) * line_h_; }

bool CTextEdit::bar_wanted() const {
  bool indicator =
      appearance_ == 3 || (appearance_ == -1 && const_cast<CTextEdit*>(this)->module()->TargetStyle() == 600);
  // The text must be at least two pixels taller than the box: 101 against 100 raises no bar.
  return !indicator && multi_ && (scroll_bars_ == KZ_SCROLLBARS_VERTICAL || scroll_bars_ == KZ_SCROLLBARS_BOTH) &&
         total_h_ - 1 > internal_h_;
}

// The bar counts lines while they fit its 16 bits; a longer text is scaled onto
// 0..32767, so the bar covers the whole text (its steps still move by lines).
long CTextEdit::bar_lines() const {
  bool none = total_lines_ < visible_lines_ - 1 || total_lines_ == 0;
  return none ? 0 : std::max(total_lines_ - visible_lines_ + 1, 0);
}

short CTextEdit::bar_units(long lines) const {
  const long range = bar_lines();
  if (range <= kBarMost) return static_cast<short>(std::clamp<long>(lines, 0, kBarMost));
  // Only the first and the last line stand at the bar's ends, so that its arrows always
  // have somewhere to go.
  if (lines <= 0) return 0;
  if (lines >= range) return static_cast<short>(kBarMost);
  return static_cast<short>(std::clamp<long long>(static_cast<long long>(lines) * kBarMost / range, 1, kBarMost - 1));
}

long CTextEdit::line_at_bar(short position) const {
  const long range = bar_lines();
  if (range <= kBarMost) return position;
  // Half a unit is added so that the division rounds to the nearest line.
  return static_cast<long>((static_cast<long long>(position) * range + kBarMost / 2) / kBarMost);
}

void CTextEdit::update_scroll_bar() {
  if (!bar_) return;
  // What the box puts on its bar comes back as PositionChanged: that is no scroll.
  updating_bar_ = true;
  const long range = bar_lines();
  bar_->put_Min(0);
  bar_->put_Max(bar_units(range));
  short page = bar_units(std::max(visible_lines_ - 1, 0));
  if (range > kBarMost) page = std::max<short>(page, 1);  // a press on the shaft still pages
  // With nothing to scroll the page step is 0 as well.
  bar_->put_LargeChange(range == 0 ? 0 : page);
  bar_->put_Position(bar_units(top_line_));
  updating_bar_ = false;
}

void CTextEdit::remove_scroll_bar() {
  if (!bar_) return;
  // The events end before the bar is let go and switched off, so that nothing from it reaches the
  // box any more.
  bar_events_.end();
  bar_.reset();
  if (window_) window_->put_VerticalScrollEnabled(VARIANT_FALSE);
}

// After one edit at the same width, only the lines it changed are broken again.
void CTextEdit::lay_out_text(int wrap) {
  // A new wrap width can move every break, so the old lines are of no use then. With no edit
  // pending and the same width, the lines stay as they are. The flags are cleared below for the
  // next call.
  const bool whole = text_dirty_ || wrap != laid_wrap_width_ || (edit_.pending && !multi_);
  if (whole) {
    layout_.layout(display(), multi_, std::max(wrap, 1));
  } else if (edit_.pending) {
    layout_.relayout(display(), std::max(wrap, 1), edit_.from, edit_.removed, edit_.inserted);
  }
  laid_wrap_width_ = wrap;
  text_dirty_ = false;
  edit_.pending = false;
}

STDMETHODIMP CTextEdit::RecalcLayout() {
  if (!dirty_) return S_OK;
  if (!window_) {
    // dirty_ stays set, so the layout is done once there is a window.
    internal_w_ = internal_h_ = window_w_ = 0;
    return S_OK;
  }
  window_->get_InternalWidth(&internal_w_);
  window_->get_InternalHeight(&internal_h_);
  window_->get_Width(&window_w_);
  // Measured only while line_h_ is not positive. The largest of the font size, the height of an M
  // and 1 is taken, so a failed measurement still leaves a usable height.
  if (line_h_ <= 0 && fonts_) {
    long size = 0, w = 0, h = 0;
    fonts_->GetFontSize(font(), &size);
    Ref<HostString> sample;
    const char16_t m = u'M';
    if (SUCCEEDED(module_host_string(&m, sample))) fonts_->GetStringBounds(font(), sample.get(), 0, 1, &w, &h);
    line_h_ = static_cast<int>(std::max<long>({size, h, 1}));
  }
  int lh = std::max(line_h_, 1);
  // In appearances 0, 4 and 5 the text runs right up to the bar.
  right_margin_ = bar_ && is_rule_free_appearance(effective_appearance()) ? 0 : margin_;
  if (!multi_ && align_h_ == KZ_HJUST_RIGHT) right_margin_ = std::max(right_margin_, 2);

  lay_out_text(multi_ ? internal_w_ - margin_ - right_margin_ : 0);
  if (multi_) {
    total_lines_ = static_cast<int>(layout_.lines().size());
    total_h_ = total_lines_ * lh;
    // Only whole lines count: a height of 45 with 10 px lines gives 4.
    visible_lines_ = internal_h_ / lh;
    visible_h_ = visible_lines_ * lh;
    bool all = total_lines_ < visible_lines_;
    shown_lines_ = all ? total_lines_ : visible_lines_;
    shown_h_ = all ? total_h_ : visible_h_;
  } else {
    total_lines_ = visible_lines_ = shown_lines_ = 1;
    total_h_ = visible_h_ = shown_h_ = lh;
  }
  content_h_ = std::max<int>(total_h_, internal_h_);
  switch (align_v_) {
    case KZ_VJUST_BOTTOM:
      text_offset_ = content_h_ - shown_h_;
      line_shift_ = std::max(total_lines_ - visible_lines_, 0);
      break;
    case KZ_VJUST_CENTER:
      text_offset_ = (content_h_ >> 1) - (shown_h_ >> 1);
      line_shift_ = (total_lines_ >> 1) - (shown_lines_ >> 1);
      break;
    default: text_offset_ = 0; line_shift_ = 0;
  }
  // The text may have become shorter since the last layout. The top line must be clamped before it
  // is added to line_shift_, as line_y and HitTest take it off again.
  top_line_ = std::clamp<long>(top_line_, 0, max_top_line());
  line_shift_ += top_line_;
  if (painting_) return S_OK;  // the layout is redone after the painting

  if (multi_) {
    h_offset_ = 0;
    v_offset_ = top_line_ * lh;
  } else {
    v_offset_ = 0;
  }
  update_scroll_bar();

  bool changed = false;
  bool wanted = bar_wanted();
  if (wanted && !bar_) {
    Ref<IWindow> parent;
    window_->get_parent(parent.put());
    VARIANT_BOOL suppressed = VARIANT_FALSE;
    // The parent does not paint while the bar comes in and the text is broken again. Its earlier
    // setting is put back rather than cleared, in case someone else had suppressed the painting.
    if (parent) {
      parent->get_SuppressPaint(&suppressed);
      parent->put_SuppressPaint(VARIANT_TRUE);
    }
    Ref<IScrollBar> bar;
    if (SUCCEEDED(window_->put_VerticalScrollEnabled(VARIANT_TRUE)) &&
        SUCCEEDED(window_->get_VerticalScrollBar(bar.put())) && bar &&
        SUCCEEDED(bar->QueryInterface(__uuidof(IScrollBarInternal), bar_.put_void()))) {
      bar_->put_Appearance(static_cast<short>(appearance_));
      bar_->put_SmallChange(1);
      update_scroll_bar();
      // The box listens only after the bar has its first values.
      bar_events_.listen(bar_.get(), static_cast<IScrollEvents*>(relay_.get()));
      changed = true;
    }
    dirty_ = true;
    RecalcLayout();  // the bar took part of the width
    if (parent) {
      parent->put_SuppressPaint(suppressed);
      parent->Invalidate();
    }
  } else if (!wanted && bar_) {
    remove_scroll_bar();
    changed = true;
    // The wrap width grows again without the bar, so the lines must be broken anew.
    dirty_ = true;
    RecalcLayout();
  }
  dirty_ = false;
  if (changed) invalidate();
  return S_OK;
}

STDMETHODIMP CTextEdit::HitTest(long x, long y, long* index) {
  if (!index) return E_POINTER;
  *index = 0;
  RecalcLayout();
  const auto& lines = layout_.lines();
  if (lines.empty()) return S_OK;
  int lh = std::max(line_h_, 1);
  long row = y - text_offset_;
  // Division rounds towards zero, so a negative row is lowered first: with 10 px lines, row -1
  // becomes -10 and gives line -1, not 0. Rows above text_offset_ are normal in bottom-aligned or
  // centred text that is longer than the box.
  int line = static_cast<int>((row < 0 ? row - lh + 1 : row) / lh) + (line_shift_ - top_line_);
  // Points above or below the text land on the first or last line; the Up and Down keys rely on
  // this.
  line = std::clamp(line, 0, static_cast<int>(lines.size()) - 1);
  const text_edit::Line& l = lines[static_cast<size_t>(line)];
  *index = layout_.index_at(display(), line, static_cast<int>(x - line_origin(l.width)));
  return S_OK;
}

// Reads the last layout as it stands and, unlike HitTest, does not call RecalcLayout, so the
// caller must have laid the text out.
STDMETHODIMP CTextEdit::CaretGeometry(long index, long* x, long* y, short* line, short* height) {
  if (!x || !y || !line || !height) return E_POINTER;
  *height = static_cast<short>(line_h_);
  const auto& lines = layout_.lines();
  // Without lines the caret stands where an empty line would start in this alignment.
  if (lines.empty()) {
    *x = align_h_ == KZ_HJUST_RIGHT    ? internal_w_ - right_margin_
         : align_h_ == KZ_HJUST_CENTER ? ((internal_w_ - right_margin_ - margin_) >> 1) + margin_
                                       : margin_;
    *y = text_offset_;
    *line = 0;
    return S_OK;
  }
  int l = layout_.line_of(index);
  // An index past the line's length is measured at the line's end.
  const text_edit::Line& at = lines[static_cast<size_t>(l)];
  *x = line_origin(at.width) + layout_.width_of(display(), at.start, std::min<long>(index, at.start + at.length));
  *y = line_y(l);
  *line = static_cast<short>(std::min(l, 32767));
  return S_OK;
}

void CTextEdit::set_top_line(long line) {
  long old = top_line_;
  top_line_ = std::clamp<long>(line, 0, max_top_line());
  // An unchanged top line costs no layout and no repaint.
  if (top_line_ == old) return;
  dirty_ = true;
  RecalcLayout();
  update_caret();  // the indicator follows with the caret
  invalidate();
}

void CTextEdit::scroll_caret_into_view() {
  if (!multi_) return;
  const long lh = std::max(line_h_, 1);
  long top = top_line_;
  // The first top line that shows the caret's line at the bottom, and the caret's line at the top.
  if (top * lh + internal_h_ < caret_y_ + lh) top = (caret_y_ + lh - internal_h_ + lh - 1) / lh;
  // This check comes second, so in a box lower than one line the top of the caret's line wins.
  if (caret_y_ < top * lh) top = std::max<long>(caret_y_ / lh, 0);
  set_top_line(std::clamp<long>(top, 0, std::max<long>(max_top_line(), top_line_)));
}

void CTextEdit::update_caret() {
  if (caret_shows()) window_->GrabCaret();
  CaretGeometry(sel_.caret(), &caret_x_, &caret_y_, &caret_line_, &caret_height_);
  // A single-line box scrolls sideways just far enough. At a width of 100, a caret at 150 with
  // offset 0 gives offset 53, which puts it at 97, three pixels inside the edge.
  if (!multi_ && !layout_.lines().empty()) {
    int text_w = layout_.lines()[0].width;
    long offset = h_offset_;
    if (text_w + margin_ + right_margin_ <= internal_w_) {
      offset = 0;
    } else {
      if (caret_x_ - offset < kCaretInset) offset = caret_x_ - kCaretInset;
      if (caret_x_ - offset > internal_w_ - kCaretInset) offset = caret_x_ - internal_w_ + kCaretInset;
      // The furthest useful offset, so that no more than the margin and the inset stay empty after
      // the text once characters are deleted.
      long most = line_origin(text_w) + text_w + right_margin_ + kCaretInset - internal_w_;
      offset = std::clamp<long>(offset, 0, std::max<long>(most, 0));
    }
    if (offset != h_offset_) {
      h_offset_ = offset;
      invalidate();
    }
  }
  // The caret's geometry and h_offset_ are kept up to date even while no caret shows, since the
  // key handling and the painting use them.
  if (!caret_shows() || !shell_) return;
  shell_->put_CaretColor(caret_color_.drawn);
  shell_->put_CaretHeight(caret_height_);
  long x = caret_x_ - h_offset_;
  // Leaves two pixels at the right edge, so that a caret after a full line stays in the window.
  if (multi_) x = std::clamp<long>(x, 0, std::max(window_w_ - 2, 0));
  if (module()->TargetStyle() == 800 && (appearance_ == -1 || appearance_ == 0 || appearance_ == 5)) {
    x = std::max<long>(x - 2, 0);
  }
  long y = caret_y_ - v_offset_;
  // The shell takes 16-bit coordinates; a caret far out of view would wrap round without the
  // clamp.
  shell_->SetCaretPosition(static_cast<short>(x), static_cast<short>(std::clamp<long>(y, -32768, 32767)));
  refresh_indicator();
}

bool CTextEdit::indicator_in_use() { return appearance_ == 3 || (appearance_ == -1 && module()->TargetStyle() == 600); }

// A focused multi-line box takes the device's one indicator over, keeping what it showed.
void CTextEdit::activate_indicator() {
  // indicator_entering_ stops a second entry while the calls to the host below are under way;
  // otherwise the box could save its own values as the old ones.
  if (indicator_active_ || indicator_entering_ || !multi_ || !indicator_in_use()) return;
  indicator_entering_ = true;
  HostRuntime* host = module()->host();
  Ref<IScrollIndicator> indicator;
  Ref<IEditMode> mode;
  // Both objects are needed: if either cannot be had, the indicator and the edit mode stay
  // untouched.
  if (SUCCEEDED(
          host->CreateInstance(kScrollIndicatorClass, nullptr, __uuidof(IScrollIndicator), indicator.put_void())) &&
      SUCCEEDED(host->CreateInstance(kEditModeClass, nullptr, __uuidof(IEditMode), mode.put_void()))) {
    indicator->get_Shown(&saved_shown_);
    indicator->get_Minimum(&saved_minimum_);
    indicator->get_Maximum(&saved_maximum_);
    indicator->get_Position(&saved_position_);
    mode->get_Mode(&saved_mode_);
    mode->put_Mode(kEditModeText);
    indicator_ = std::move(indicator);
    edit_mode_ = std::move(mode);
    indicator_active_ = true;
  }
  indicator_entering_ = false;
  refresh_indicator();
}

void CTextEdit::refresh_indicator() {
  if (!indicator_active_) return;
  indicator_->put_Shown(0xFF);
  indicator_->put_Minimum(0);
  // A locked box shows how far it is scrolled, an unlocked one the caret's line. For ten lines
  // with four visible the maximum is 7 when locked and 9 otherwise.
  if (locked_) {
    indicator_->put_Maximum(static_cast<short>(std::clamp(total_lines_ - visible_lines_ + 1, 0, 32767)));
    indicator_->put_Position(static_cast<short>(std::min<long>(top_line_, 32767)));
  } else {
    indicator_->put_Maximum(static_cast<short>(std::clamp(total_lines_ - 1, 0, 32767)));
    indicator_->put_Position(caret_line_);
  }
}

void CTextEdit::deactivate_indicator() {
  // Without this check a box that never took the indicator would call through empty references.
  if (!indicator_active_) return;
  indicator_->put_Shown(saved_shown_);
  indicator_->put_Minimum(saved_minimum_);
  indicator_->put_Maximum(saved_maximum_);
  indicator_->put_Position(saved_position_);
  edit_mode_->put_Mode(saved_mode_);
  indicator_.reset();
  edit_mode_.reset();
  indicator_active_ = false;
}

}  // namespace kz
