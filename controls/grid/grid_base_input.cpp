// The grid's pointer, keys and focus.
#include "controls/grid/grid_base.h"

#include <algorithm>

#include "module/module.h"

namespace kz {

STDMETHODIMP CGridBase::PointerDown(IWindow* window, short x, short y, LONG) {
  if (!view_ || window != view_.get()) return S_OK;
  // A press counts as inside the window until CapturedPointerLeave says otherwise; both
  // PointerMove and the click in PointerUp depend on this flag.
  left_window_ = false;
  view_->CapturePointer();
  pressed_ = true;
  if (!focus_) view_->GrabFocus();
  int r, c;
  // The model's coordinates start inside the border, hence the subtraction. A press that meets no
  // cell still keeps the capture and still fires MouseDown below.
  if (model_.rows() > 0 && model_.cols() > 0 && model_.hit(x - border(), y - border(), &r, &c)) {
    bool old_visible = model_.row >= 0;
    // The press may move the current cell, so its old place is marked for repainting before the
    // move and its new place after it.
    if (old_visible) invalidate_current();
    grid::Outcome out = model_.press(r, c);
    invalidate_current();
    report(out, false);
  }
  fire_events(2, KZ_EVENT(IGridBaseEvents2, MouseDown));
  return S_OK;
}

STDMETHODIMP CGridBase::PointerMove(IWindow* window, short x, short y, LONG) {
  if (!view_ || window != view_.get() || !pressed_ || left_window_) return S_OK;
  int r, c;
  if (model_.rows() == 0 || model_.cols() == 0 || !model_.hit(x - border(), y - border(), &r, &c)) return S_OK;
  // Moves within the current cell end here; the model hears of a drag only when it reaches another
  // cell.
  if (r == model_.row && c == model_.col) return S_OK;
  invalidate_current();
  grid::Outcome out = model_.drag_to(r, c);
  invalidate_current();
  report(out, false);
  return S_OK;
}

STDMETHODIMP CGridBase::PointerUp(IWindow* window, short, short, LONG) {
  if (!view_ || window != view_.get() || !pressed_) return S_OK;
  grid::Outcome out = model_.release();
  view_->ReleasePointer();
  pressed_ = false;
  report(out, false);
  // Letting go outside the window still ends the press and reports its outcome, but it does not
  // count as a click.
  if (!left_window_) fire_events(1, KZ_EVENT(IGridBaseEvents, GridBaseClick));
  return S_OK;
}

STDMETHODIMP CGridBase::CapturedPointerEnter(IWindow* window) {
  if (view_ && window == view_.get()) left_window_ = false;
  return S_OK;
}

STDMETHODIMP CGridBase::CapturedPointerLeave(IWindow* window) {
  if (view_ && window == view_.get()) left_window_ = true;
  return S_OK;
}

STDMETHODIMP CGridBase::KeyDown(IWindow*, LONG* virtualKeyCode, LONG state) {
  if (!virtualKeyCode) return E_POINTER;
  long key = *virtualKeyCode;
  // The state can only switch these flags on: a key event without the shift bit leaves a shift
  // that was already recorded in place.
  model_.shift_held = model_.shift_held || (state & KZ_KEYSTATE_SHIFT) != 0;
  model_.ctrl_held = model_.ctrl_held || (state & KZ_KEYSTATE_CTRL) != 0;
  int old_row = model_.row, old_col = model_.col;
  if (old_row >= 0) invalidate_current();
  grid::Outcome out = model_.key_down(key);
  if (!out.handled) return S_FALSE;
  if (out.enter) fire_events(1, KZ_EVENT(IGridBaseEvents, GridBaseKeyCRLF));
  if (model_.row != old_row || model_.col != old_col) invalidate_current();
  report(out, true);
  return S_OK;
}

STDMETHODIMP CGridBase::KeyUp(IWindow*, LONG virtualKeyCode, LONG) {
  model_.key_up(virtualKeyCode);
  return S_OK;
}

STDMETHODIMP CGridBase::FocusChanged(IWindow*, VARIANT_BOOL gotFocus) {
  focus_ = gotFocus != VARIANT_FALSE;
  invalidate_current();
  return S_OK;
}

// The tessel's window is being moved or resized: the drawing window takes the new size.
STDMETHODIMP CGridBase::BoundsChanging(IWindow* window, short*, short*, short* Width, short* Height) {
  if (!tessel_ || window != tessel_.get() || !view_ || !Width || !Height) return S_OK;
  // The drawing window is resized first, so that the layout and the scroll bars are worked out for
  // the new size.
  view_->SetBounds(0, 0, *Width, *Height);
  layout();
  update_scroll_bars();
  invalidate_all();
  return S_OK;
}

}  // namespace kz
