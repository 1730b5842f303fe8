// CWindow: focus, caret and pointer capture, the hit test, pointer input and keys.
#include "module/automation.h"
#include "shell/frame/frame_internal.h"
#include "shell/shell/shell_internal.h"
#include "shell/window/window.h"

// Every event keeps its window alive while listeners run (see fire); GCC then warns about
// the use of a window after a Release that it cannot see is never the last one.
#pragma GCC diagnostic ignored "-Wuse-after-free"

namespace kz {

// ---- Focus, caret, capture --------------------------------------------------------------

STDMETHODIMP CWindow::GrabFocus() {
  IShellInternal* s = shell();
  if (!s || !takes_input() || s->focus_window() == this) return S_OK;
  Ref<CWindow> previous = Ref<CWindow>::share(self_of<CWindow>(s->focus_window()));
  if (previous) {
    VARIANT_BOOL okay = VARIANT_TRUE;
    previous->FireCanLoseFocus(&okay);
    if (!okay) return S_FALSE;
  }
  s->set_focus_window(this);
  if (previous) previous->FireFocusChanged(VARIANT_FALSE);
  FireFocusChanged(VARIANT_TRUE);
  return S_OK;
}

STDMETHODIMP CWindow::FireCanLoseFocus(VARIANT_BOOL* okayToLoseFocus) {
  if (!okayToLoseFocus) return E_POINTER;
  *okayToLoseFocus = VARIANT_TRUE;
  fire(KZ_EVENT(IWindowEvents, CanLoseFocus), automation(), okayToLoseFocus);
  return S_OK;
}

STDMETHODIMP CWindow::FireFocusChanged(VARIANT_BOOL gotFocus) {
  fire(KZ_EVENT(IWindowEvents, FocusChanged), automation(), gotFocus ? VARIANT_TRUE : VARIANT_FALSE);
  return S_OK;
}

// The shell keeps the caret's window; drawing the caret is the shell's DrawCaret.
STDMETHODIMP CWindow::GrabCaret() {
  IShellInternal* s = shell();
  return s ? s->set_caret_window(this) : E_FAIL;
}

STDMETHODIMP CWindow::ReleaseCaret() {
  IShellInternal* s = shell();
  if (!s || s->caret_window() != this) return S_FALSE;
  return s->set_caret_window(nullptr);
}

STDMETHODIMP CWindow::CapturePointer() {
  captured_ = 0xFF;
  pointer_inside_ = true;
  IShellInternal* s = shell();
  return s ? s->set_capture_window(this) : S_OK;
}

STDMETHODIMP CWindow::ReleasePointer() {
  captured_ = 0;
  IShellInternal* s = shell();
  if (s && s->capture_window() == this) return s->set_capture_window(nullptr);
  return S_OK;
}

// ---- Hit test and pointer ---------------------------------------------------------------

// One window of a sibling list: itself, its deepest child under the point, or null.
CWindow* CWindow::hit(CWindow* w, short x, short y, short originX, short originY, short* localX, short* localY) {
  int px = x - originX, py = y - originY;
  if (!w->is_visible()) return nullptr;
  // Both ends are inside: a point on the right or bottom edge hits the window.
  if (px < w->left_ || px > w->left_ + w->width_ || py < w->top_ || py > w->top_ + w->height_) return nullptr;
  VARIANT_BOOL contained = VARIANT_TRUE;
  w->fire(KZ_EVENT(IWindowEvents, ContainsPoint), w->automation(), static_cast<short>(px - w->left_),
          static_cast<short>(py - w->top_), &contained);
  if (!contained) return nullptr;  // not in its shape: neither it nor its children
  if (w->first_child_) {
    CWindow* child = find_window_at(w->first_child_.get(), x, y, static_cast<short>(originX + w->left_ + w->virtual_x_),
                                    static_cast<short>(originY + w->top_ + w->virtual_y_), localX, localY);
    if (child) return child;
  }
  *localX = static_cast<short>(px - w->left_);
  *localY = static_cast<short>(py - w->top_);
  return w;
}

// Later siblings are searched after earlier ones and replace the answer: the last one
// in the list (drawn on top) wins.
CWindow* CWindow::find_window_at(CWindow* first, short x, short y, short originX, short originY, short* localX,
                                 short* localY) {
  CWindow* answer = nullptr;
  for (CWindow* w = first; w; w = w->next_.get()) {
    short lx = 0, ly = 0;
    if (CWindow* found = hit(w, x, y, originX, originY, &lx, &ly)) {
      answer = found;
      *localX = lx;
      *localY = ly;
    }
  }
  return answer;
}

STDMETHODIMP CWindow::FindPointWindow(short x, short y, IWindow** window, short* xOut, short* yOut) {
  if (!window || !xOut || !yOut) return E_POINTER;
  short lx = 0, ly = 0;
  CWindow* found = hit(this, x, y, origin_x_, origin_y_, &lx, &ly);  // this window alone, at its own origin
  if (!found) return S_FALSE;
  Ref<IWindow> passed_in(*window);  // released: the answer replaces it
  copy_out(found->automation(), window);
  *xOut = lx;
  *yOut = ly;
  return S_OK;
}

HRESULT CWindow::handle_pointer(Pointer kind, short x, short y) {
  if (!takes_input()) return S_FALSE;
  IShellInternal* s = shell();
  CWindow* captured = s ? self_of<CWindow>(s->capture_window()) : nullptr;
  if (captured && captured->frame_ == frame_) {
    // A captured pointer goes to the capturing window wherever it is.
    Ref<CWindow>::share(captured)->deliver_pointer(kind, x, y);
    return S_OK;
  }
  if (captured_) {
    deliver_pointer(kind, x, y);
    return S_OK;
  }
  Ref<IWindow> found;
  short lx = 0, ly = 0;
  if (FindPointWindow(x, y, found.put(), &lx, &ly) == S_OK)
    static_cast<CWindow*>(found.get())->deliver_pointer(kind, x, y);
  return S_OK;
}

HRESULT CWindow::deliver_pointer(Pointer kind, short x, short y) {
  switch (kind) {
    case Pointer::Down: return InternalPointerDown(x, y);
    case Pointer::Up: return InternalPointerUp(x, y);
    case Pointer::Move: return InternalPointerMove(x, y);
  }
  return S_OK;
}

STDMETHODIMP CWindow::HandlePointerDown(short x, short y) { return handle_pointer(Pointer::Down, x, y); }
STDMETHODIMP CWindow::HandlePointerUp(short x, short y) { return handle_pointer(Pointer::Up, x, y); }
STDMETHODIMP CWindow::HandlePointerMove(short x, short y) { return handle_pointer(Pointer::Move, x, y); }

// The point arrives in frame coordinates; listeners get it in the window's own.
STDMETHODIMP CWindow::InternalPointerDown(short x, short y) {
  if (!frame_ || !frame_->may_take_input() || !takes_input()) return S_OK;
  short lx = static_cast<short>(x - frame_x()), ly = static_cast<short>(y - frame_y());
  fire(KZ_EVENT(IWindowEvents, PointerDown), automation(), lx, ly, -1L);
  if (captured_) {
    pointer_inside_ = true;
    fire(KZ_EVENT(IWindowEvents, CapturedPointerEnter), automation());
  }
  return S_OK;
}

STDMETHODIMP CWindow::InternalPointerUp(short x, short y) {
  if (!frame_ || !frame_->may_take_input() || !takes_input()) return S_OK;
  short lx = static_cast<short>(x - frame_x()), ly = static_cast<short>(y - frame_y());
  fire(KZ_EVENT(IWindowEvents, PointerUp), automation(), lx, ly, -1L);
  return S_OK;
}

STDMETHODIMP CWindow::InternalPointerMove(short x, short y) {
  if (!frame_ || !frame_->may_take_input() || !takes_input()) return S_OK;
  short lx = static_cast<short>(x - frame_x()), ly = static_cast<short>(y - frame_y());
  fire(KZ_EVENT(IWindowEvents, PointerMove), automation(), lx, ly, -1L);
  if (captured_) {
    bool inside = lx >= 0 && lx <= width_ && ly >= 0 && ly <= height_;
    if (inside != pointer_inside_) {
      pointer_inside_ = inside;
      if (inside)
        fire(KZ_EVENT(IWindowEvents, CapturedPointerEnter), automation());
      else
        fire(KZ_EVENT(IWindowEvents, CapturedPointerLeave), automation());
    }
  }
  return S_OK;
}

// ---- Keys -------------------------------------------------------------------------------

void CWindow::fire_key(Key kind, LONG* code, LONG state) {
  switch (kind) {
    case Key::Down: fire(KZ_EVENT(IWindowEvents, KeyDown), automation(), code, state); break;
    case Key::Up: fire(KZ_EVENT(IWindowEvents, KeyUp), automation(), *code, state); break;
    case Key::Press: fire(KZ_EVENT(IWindowEvents, KeyPress), automation(), *code, state); break;
  }
}

HRESULT CWindow::handle_key(Key kind, LONG* code, LONG state) {
  if (!code) return E_POINTER;
  IShellInternal* s = shell();
  CWindow* focus = s ? self_of<CWindow>(s->focus_window()) : nullptr;
  if (!focus || focus->frame_ != frame_ || !focus->takes_input()) return S_FALSE;
  Ref<CWindow>::share(focus)->fire_key(kind, code, state);
  return S_OK;
}

STDMETHODIMP CWindow::HandleKeyDown(LONG* virtualKeyCode, LONG state) {
  return handle_key(Key::Down, virtualKeyCode, state);
}
STDMETHODIMP CWindow::HandleKeyUp(LONG* virtualKeyCode, LONG state) {
  return handle_key(Key::Up, virtualKeyCode, state);
}
STDMETHODIMP CWindow::HandleKeyPress(LONG* keyCode, LONG state) { return handle_key(Key::Press, keyCode, state); }

}  // namespace kz
