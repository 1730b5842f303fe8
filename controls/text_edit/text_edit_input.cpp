// The text edit's keys, pointer and focus.
#include "controls/text_edit/text_edit.h"

#include <algorithm>

#include "module/module.h"

namespace kz {

namespace {

// Turns the window's key, pointer, focus and scroll bar events into moves of the selection, the
// top line and the caret. KeyDown and KeyPress pass on the result of key_down and key_press: 0
// becomes S_OK, 1 becomes S_FALSE. Pointer events and the vertical keys meet in press_at, which
// takes a content point, so the pointer handlers add the scroll offsets first. That point stays in
// remembered_x_ and remembered_y_ for the next vertical key. In a locked box the vertical keys
// scroll the text and leave the selection alone.
constexpr long kKeyStateShift = 1;

}  // namespace

// The point may lie outside the text, since HitTest clamps its row to the first or last line. It
// is remembered as asked for, not as the caret landed, so key_down corrects remembered_y_ after a
// move by one line.
void CTextEdit::press_at(long x, long y, bool extend) {
  remembered_x_ = x;
  remembered_y_ = y;
  long index = 0;
  HitTest(x, y, &index);
  text_edit::Selection s = sel_;
  if (extend) {
    s.extend_to(static_cast<int32_t>(index));
  } else {
    s.collapse(static_cast<int32_t>(index));
  }
  set_selection(s);
}

// Returns 1 for a key that is not handled or finds nothing to do, such as Delete at the end of the
// text. Home and End in an unlocked box return 0 even when the caret stays.
long CTextEdit::key_down(long code) {
  if (!enabled_ || !focused_) return 1;
  RecalcLayout();
  const long lh = std::max(line_h_, 1);
  if (multi_ && (code == VK_PRIOR || code == VK_NEXT)) {
    // One line less than the view, so that a line of the old page stays in sight, but at least one
    // so that a tiny box still moves.
    long page = std::max(visible_lines_ - 1, 1);
    bool up = code == VK_PRIOR;
    bool at_edge = up ? remembered_y_ <= top_line_ * lh : remembered_y_ >= (top_line_ + visible_lines_ - 1) * lh;
    if (locked_ || at_edge) {
      long old = top_line_;
      set_top_line(up ? top_line_ - page : top_line_ + page);
      if (locked_) return top_line_ == old ? 1 : 0;
    }
    if (up && remembered_y_ > top_line_ * lh) remembered_y_ = top_line_ * lh;
    if (!up && remembered_y_ < (top_line_ + visible_lines_ - 1) * lh)
      remembered_y_ = (top_line_ + visible_lines_ - 1) * lh;
    press_at(remembered_x_, remembered_y_, shift_);
    return 0;
  }
  if (locked_) {
    // set_top_line clamps, so comparing with the old top line tells whether the key scrolled at
    // all.
    long old = top_line_;
    switch (code) {
      case VK_HOME:
        if (!multi_) {
          if (h_offset_ == 0) return 1;
          h_offset_ = 0;
          invalidate();
          return 0;
        }
        set_top_line(0);
        break;
      case VK_END:
        if (!multi_) return 1;
        set_top_line(total_lines_ - visible_lines_ + 1);
        break;
      case VK_UP:
      case VK_DOWN:
        if (!multi_) return 1;
        set_top_line(code == VK_UP ? top_line_ - 1 : top_line_ + 1);
        break;
      default: return multi_ ? 1 : 0;
    }
    return top_line_ == old ? 1 : 0;
  }
  switch (code) {
    case VK_SHIFT: shift_ = true; return 0;
    case VK_LEFT:
    case VK_RIGHT: {
      text_edit::Selection s = sel_;
      bool changed = code == VK_LEFT ? s.left(shift_) : s.right(shift_, static_cast<int32_t>(text_.size()));
      if (!changed) return 1;
      set_selection(s);
      remember_caret();
      return 0;
    }
    case VK_UP:
    case VK_DOWN: {
      if (!multi_) return 1;
      text_edit::Selection before = sel_;
      long x = remembered_x_;
      press_at(x, code == VK_UP ? remembered_y_ - lh : remembered_y_ + lh, shift_);
      // Repeated moves hold the column, from the line the caret stands on: past the first
      // or the last line the caret stays, and the next move back leaves that line.
      remembered_x_ = x;
      remembered_y_ = caret_y_;
      return before.start == sel_.start && before.end == sel_.end ? 1 : 0;
    }
    case VK_HOME:
    case VK_END: {
      if (code == VK_HOME && h_offset_ != 0) {
        h_offset_ = 0;
        invalidate();
      }
      long x = 0;
      if (code == VK_END) {
        // A point past the right end of the line, whatever the alignment. A single line may be
        // wider than the box, so the larger of the two widths counts.
        x = multi_ ? window_w_ : std::max<long>(layout_.lines().empty() ? 0 : layout_.lines()[0].width, internal_w_);
        if (!multi_) x += margin_ + right_margin_;
      }
      press_at(x, remembered_y_, shift_);
      return 0;
    }
    case VK_DELETE:
    case 127: {
      if (sel_.empty()) {
        if (sel_.start >= static_cast<int32_t>(text_.size())) return 1;
        // With nothing selected, the next character is selected first, so that replace_selection
        // has one path for both cases.
        sel_.end = sel_.start + 1;
      }
      replace_selection(u"");
      return 0;
    }
    default: return 1;
  }
}

long CTextEdit::key_press(long code) {
  if (locked_ || (!enabled_ && !focused_)) return 1;
  switch (code) {
    case 0:
    // key_down already deletes on 127, so it must not go in as a character here.
    case 127: return 1;
    case 3:
    case 24:
      // A password box gives its text to nobody; a cut that copies nothing would only lose it.
      if (password_) return 0;
      // The text is removed only after the copy succeeded, so a failed cut loses nothing.
      if (SUCCEEDED(copy_selection()) && code == 24 && !sel_.empty()) replace_selection(u"");
      return 0;
    case 22: paste(); return 0;
    case 8:
      if (sel_.empty()) {
        if (sel_.start == 0) return 1;
        sel_.start -= 1;
      }
      replace_selection(u"");
      return 0;
    case 10:
    case 13:
      if (!multi_) return 0;  // a single-line box takes no line breaks
      break;
    default: break;
  }
  // A max_length_ of 0 means no limit. The length is taken with the selection still in place: at a
  // limit of 5, five characters with two selected become three, and the typed one is not added.
  bool full = max_length_ > 0 && static_cast<long>(text_.size()) >= max_length_;
  if (full) {
    if (!sel_.empty()) replace_selection(u"");  // the selection still goes
    return 0;
  }
  replace_selection(std::u16string(1, static_cast<char16_t>(code & 0xFFFF)));
  return 0;
}

STDMETHODIMP CTextEdit::KeyDown(IWindow*, LONG* code, LONG state) {
  if (!code) return E_POINTER;
  // The shift bit in state counts for this one key only. Only the shift key itself may leave
  // shift_ changed, until KeyUp clears it.
  bool held = shift_;
  if (state & kKeyStateShift) shift_ = true;
  long result = key_down(*code);
  if (*code != VK_SHIFT) shift_ = held;
  return result == 0 ? S_OK : S_FALSE;
}

STDMETHODIMP CTextEdit::KeyPress(IWindow*, LONG code, LONG) { return key_press(code) == 0 ? S_OK : S_FALSE; }

STDMETHODIMP CTextEdit::KeyUp(IWindow*, LONG code, LONG) {
  if (code == VK_SHIFT) shift_ = false;
  return S_OK;
}

// The content y of a pointer at window y; past the top or the bottom of a multi-line box
// the box first scrolls a line that way.
long CTextEdit::auto_scroll(short y) {
  long old = v_offset_;
  if (multi_ && y < 0 && top_line_ > 0) {
    set_top_line(top_line_ - 1);
    return old - 1;
  }
  if (multi_ && y >= internal_h_ && top_line_ < max_top_line()) {
    set_top_line(top_line_ + 1);
    return std::min<long>(old + internal_h_, total_h_);
  }
  return y + v_offset_;
}

STDMETHODIMP CTextEdit::PointerDown(IWindow*, short x, short y, LONG) {
  if (!enabled_ || !window_) return S_OK;
  // Listeners called below may drop the last outside reference to the box.
  Ref<ITextEditInternal> keep = Ref<ITextEditInternal>::share(this);
  pressed_ = tracking_ = true;
  window_->CapturePointer();
  // The focus tells the window's listeners, which may take the window from the box: the
  // press ends there (the window went with its capture).
  Ref<IWindow> pressed = window_;
  window_->GrabFocus();
  if (window_ != pressed.get()) return S_OK;
  // A locked box keeps the capture, so that PointerUp can still fire the click, but its selection
  // does not move.
  if (!focused_ || locked_) return S_OK;
  window_->GrabCaret();
  RecalcLayout();
  long cx = x + h_offset_, cy = auto_scroll(y);
  if (multi_) cx = std::clamp<long>(cx, 0, internal_w_);
  press_at(cx, cy, shift_);
  return S_OK;
}

STDMETHODIMP CTextEdit::PointerMove(IWindow*, short x, short y, LONG) {
  if (!enabled_ || locked_ || !tracking_ || !focused_) return S_OK;
  long cx = x + h_offset_, cy = auto_scroll(y);
  if (multi_) cx = std::clamp<long>(cx, 0, internal_w_);
  // A drag extends the selection whether or not shift is down.
  press_at(cx, cy, true);
  return S_OK;
}

STDMETHODIMP CTextEdit::PointerUp(IWindow*, short, short, LONG) {
  if (!window_) return S_OK;
  Ref<ITextEditInternal> keep = Ref<ITextEditInternal>::share(this);
  window_->ReleasePointer();
  // Both flags are cleared before the click fires, so its handlers find the press finished.
  tracking_ = false;
  if (pressed_) {
    pressed_ = false;
    fire_click();
  }
  return S_OK;
}

STDMETHODIMP CTextEdit::CapturedPointerEnter(IWindow*) {
  // Coming back during the same press makes it a click again; a release outside fires none.
  if (tracking_) pressed_ = true;
  return S_OK;
}

STDMETHODIMP CTextEdit::CapturedPointerLeave(IWindow*) {
  pressed_ = false;
  return S_OK;
}

STDMETHODIMP CTextEdit::BoundsChanging(IWindow*, short*, short*, short*, short*) {
  dirty_ = true;
  return S_OK;
}

STDMETHODIMP CTextEdit::FocusChanged(IWindow*, VARIANT_BOOL gotFocus) {
  focused_ = gotFocus != VARIANT_FALSE;
  if (focused_) {
    // A shift key released while another window had the focus may not have reached KeyUp here.
    shift_ = false;
    if (!locked_ && sel_.empty()) {
      RecalcLayout();
      update_caret();
    }
  }
  if ((!focused_ || locked_) && window_) window_->ReleaseCaret();
  invalidate();
  if (focused_) {
    activate_indicator();
  } else {
    deactivate_indicator();
  }
  return S_OK;
}

STDMETHODIMP CTextEdit::EnabledStateChanged(IWindow*, VARIANT_BOOL becameEnabled) {
  enabled_ = becameEnabled != VARIANT_FALSE;
  if (!enabled_ && window_) {
    window_->ReleaseCaret();
  } else if (focused_ && !locked_) {
    update_caret();
  }
  relayout_and_invalidate();
  return S_OK;
}

STDMETHODIMP CTextEdit::PositionChanged(IScrollBar*, short pos, ScrollReasonConstants reason) {
  if (updating_bar_) return S_OK;
  long wanted = line_at_bar(pos);
  if (bar_lines() > kBarMost) {
    // A scaled bar's unit is many lines: its arrows and shaft still step by lines.
    const long page = std::max(visible_lines_ - 1, 1);
    switch (reason) {
      case KZ_SCROLL_SMALLUP: wanted = top_line_ - 1; break;
      case KZ_SCROLL_SMALLDOWN: wanted = top_line_ + 1; break;
      case KZ_SCROLL_LARGEUP: wanted = top_line_ - page; break;
      case KZ_SCROLL_LARGEDOWN: wanted = top_line_ + page; break;
      default: break;
    }
  }
  // The bar can reach further than the box. With one visible line of ten, its maximum is 10 but
  // the last top line is 9, and set_top_line does nothing if the box is there already, so the bar
  // is set again below.
  wanted = std::clamp<long>(wanted, 0, max_top_line());
  set_top_line(wanted);
  update_scroll_bar();  // the bar shows where the box went
  return S_OK;
}

}  // namespace kz
