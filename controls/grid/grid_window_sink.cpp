/*
 * Hands the events of the grid's windows on to the grid's own handlers. Each handler first tests
 * the grid link, so an event that comes after detach is answered without touching the grid. The
 * reference count belongs to the sink alone and says nothing about the grid's life.
 */
#include "controls/grid/grid_window_sink.h"

#include "controls/grid/grid_base.h"

namespace kz {

STDMETHODIMP GridWindowSink::QueryInterface(REFIID iid, void** result) {
  if (!result) return E_POINTER;
  if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IWindowEvents)) {
    *result = static_cast<IWindowEvents*>(this);
    AddRef();
    return S_OK;
  }
  *result = nullptr;
  return E_NOINTERFACE;
}

STDMETHODIMP_(ULONG) GridWindowSink::Release() {
  // The count is copied first, because refs_ is gone once the object deletes itself.
  ULONG left = --refs_;
  if (left == 0) delete this;
  return left;
}

STDMETHODIMP GridWindowSink::BoundsChanging(IWindow* window, short*, short*, short* Width, short* Height) {
  // Only the new size matters here, so the position goes unnamed; both values are passed by value,
  // so the grid cannot alter the proposed bounds.
  if (grid_ && Width && Height) grid_->on_bounds(window, *Width, *Height);
  return S_OK;
}

STDMETHODIMP GridWindowSink::Painting(IWindow* window, ICanvas* canvas) {
  if (grid_) grid_->on_painting(window, canvas);
  return S_OK;
}

STDMETHODIMP GridWindowSink::FocusChanged(IWindow*, VARIANT_BOOL gotFocus) {
  if (grid_) grid_->on_focus(gotFocus != VARIANT_FALSE);
  return S_OK;
}

STDMETHODIMP GridWindowSink::PointerDown(IWindow* window, short x, short y, LONG) {
  if (grid_) grid_->on_pointer_down(window, x, y);
  return S_OK;
}

STDMETHODIMP GridWindowSink::PointerUp(IWindow* window, short x, short y, LONG) {
  if (grid_) grid_->on_pointer_up(window, x, y);
  return S_OK;
}

STDMETHODIMP GridWindowSink::PointerMove(IWindow* window, short x, short y, LONG) {
  if (grid_) grid_->on_pointer_move(window, x, y);
  return S_OK;
}

STDMETHODIMP GridWindowSink::CapturedPointerEnter(IWindow* window) {
  if (grid_) grid_->on_captured_pointer(window, true);
  return S_OK;
}

STDMETHODIMP GridWindowSink::CapturedPointerLeave(IWindow* window) {
  if (grid_) grid_->on_captured_pointer(window, false);
  return S_OK;
}

STDMETHODIMP GridWindowSink::KeyDown(IWindow*, LONG* virtualKeyCode, LONG state) {
  // Without a grid or a key code the answer is S_FALSE; otherwise the grid's own result goes back
  // to the window.
  if (!grid_ || !virtualKeyCode) return S_FALSE;
  return grid_->on_key_down(*virtualKeyCode, state);
}

STDMETHODIMP GridWindowSink::KeyUp(IWindow*, LONG virtualKeyCode, LONG) {
  if (grid_) grid_->on_key_up(virtualKeyCode);
  return S_OK;
}

}  // namespace kz
