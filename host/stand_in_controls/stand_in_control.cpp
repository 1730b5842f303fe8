/*
 * Draws a label or a button and turns a press and release into a click. Attach subscribes to the
 * window's events and keeps the window, which then calls Painting, PointerDown and PointerUp. The
 * setters store their value, and those that alter the picture invalidate the window so that
 * Painting reads it afresh. window_ doubles as the attached flag; Detach drops the subscription,
 * the sink and a press in progress.
 */
#include "host/stand_in_controls/stand_in_control.h"

#include <olectl.h>

namespace kzstandin {

namespace {

constexpr long kTextColor = 0x000000;
constexpr long kBorderColor = 0x404040;

}  // namespace

// The table lists only IDialogControl, so a button's further interface is answered here. For a
// label, query_table has already set the result to null.
HRESULT StandInControl::query_other_interface(REFIID iid, void** result) {
  if (kind_ != Kind::Button || !IsEqualIID(iid, __uuidof(kz::IDialogButton))) return E_NOINTERFACE;
  *result = static_cast<kz::IDialogButton*>(this);
  static_cast<kz::IDialogButton*>(this)->AddRef();
  return S_OK;
}

STDMETHODIMP StandInControl::Attach(IWindow* window) {
  if (!window) return E_POINTER;
  if (window_) return E_FAIL;  // one window per control
  // Subscribing comes first: if it fails, window_ stays empty and Attach can be tried again.
  HRESULT hr = window_events_.advise(window, DIID__IWindowEvents_dispatch, static_cast<IWindowEvents*>(this));
  if (FAILED(hr)) return hr;
  window_.assign(window);
  repaint();
  return S_OK;
}

STDMETHODIMP StandInControl::Detach() {
  sink_.reset();
  if (kz::Ref<IWindow> window = std::move(window_)) {
    if (pressed_) window->ReleasePointer();
  }
  window_events_.end();
  pressed_ = false;
  return S_OK;
}

STDMETHODIMP StandInControl::SetCaption(BSTR text) {
  // SysStringLen gives 0 for a null BSTR, so null clears the caption.
  caption_.assign(text ? text : L"", SysStringLen(text));
  repaint();
  return S_OK;
}

STDMETHODIMP StandInControl::SetBackColor(long color) {
  back_color_ = color;
  repaint();
  return S_OK;
}

// The canvas draws with the module's fonts; the name is kept for a host that maps it.
STDMETHODIMP StandInControl::SetFontName(BSTR name) {
  font_.assign(name ? name : L"", SysStringLen(name));
  return S_OK;
}

STDMETHODIMP StandInControl::Advise(kz::IDialogButtonEvents* sink) {
  if (!sink) return E_POINTER;
  if (sink_) return CONNECT_E_ADVISELIMIT;
  sink_.assign(sink);
  return S_OK;
}

STDMETHODIMP StandInControl::Unadvise() {
  if (!sink_) return CONNECT_E_NOCONNECTION;
  sink_.reset();
  return S_OK;
}

void StandInControl::repaint() {
  if (window_) window_->Invalidate();
}

bool StandInControl::inside(short x, short y) const {
  short width = 0, height = 0;
  window_->get_Width(&width);
  window_->get_Height(&height);
  // With a width of 80, x from 0 to 79 is inside and 80 is not.
  return x >= 0 && y >= 0 && x < width && y < height;
}

STDMETHODIMP StandInControl::Painting(IWindow* window, ICanvas* canvas) {
  short width = 0, height = 0;
  window->get_Width(&width);
  window->get_Height(&height);
  canvas->put_BrushColor(back_color_);
  // A label's outline takes the back colour and so does not show.
  canvas->put_PenColor(kind_ == Kind::Button ? kBorderColor : back_color_);
  canvas->DrawRectangle(0, 0, width, height);
  BSTR text = SysAllocStringLen(caption_.data(), static_cast<UINT>(caption_.size()));
  canvas->put_PenColor(kTextColor);
  canvas->DrawText(kind_ == Kind::Button ? 6 : 0, kind_ == Kind::Button ? 3 : 0, text);
  SysFreeString(text);
  return S_OK;
}

STDMETHODIMP StandInControl::PointerDown(IWindow* window, short x, short y, LONG) {
  if (kind_ != Kind::Button || !window_) return S_OK;
  pressed_ = true;
  // Capture brings the release here even when the pointer has left the window, so the press ends.
  window_->CapturePointer();
  return S_OK;
}

STDMETHODIMP StandInControl::PointerUp(IWindow* window, short x, short y, LONG) {
  if (kind_ != Kind::Button || !window_ || !pressed_) return S_OK;
  // Cleared before the sink is called, so a nested PointerUp cannot click twice.
  pressed_ = false;
  window_->ReleasePointer();
  // The sink may detach the button: it is called with its own reference.
  if (kz::Ref<kz::IDialogButtonEvents> sink = sink_; sink && inside(x, y)) {
    sink->Clicked(static_cast<kz::IDialogButton*>(this));
  }
  return S_OK;
}

}  // namespace kzstandin
