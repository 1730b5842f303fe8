#pragma once
// A window listener (a plain one, or a control over its own window) that takes no notice of
// what it does not override: the in-out arguments stay as they came, keys answer S_FALSE (not
// used, so the window system may use them) and every other event S_OK.
#include <windows.h>

#include "kzcore.h"

namespace kz {

class WindowListener : public IWindowEvents {
 public:
  STDMETHODIMP BoundsChanging(IWindow*, short*, short*, short*, short*) override { return S_OK; }
  STDMETHODIMP Painting(IWindow*, ICanvas*) override { return S_OK; }
  STDMETHODIMP CanLoseFocus(IWindow*, VARIANT_BOOL*) override { return S_OK; }
  STDMETHODIMP FocusChanged(IWindow*, VARIANT_BOOL) override { return S_OK; }
  STDMETHODIMP VisibilityChanged(IWindow*, VARIANT_BOOL) override { return S_OK; }
  STDMETHODIMP EnabledStateChanged(IWindow*, VARIANT_BOOL) override { return S_OK; }
  STDMETHODIMP CanClose(IWindow*, VARIANT_BOOL*) override { return S_OK; }
  STDMETHODIMP Closing(IWindow*) override { return S_OK; }
  STDMETHODIMP PointerDown(IWindow*, short, short, LONG) override { return S_OK; }
  STDMETHODIMP PointerUp(IWindow*, short, short, LONG) override { return S_OK; }
  STDMETHODIMP PointerMove(IWindow*, short, short, LONG) override { return S_OK; }
  STDMETHODIMP CapturedPointerEnter(IWindow*) override { return S_OK; }
  STDMETHODIMP CapturedPointerLeave(IWindow*) override { return S_OK; }
  STDMETHODIMP KeyDown(IWindow*, LONG*, LONG) override { return S_FALSE; }
  STDMETHODIMP KeyPress(IWindow*, LONG, LONG) override { return S_FALSE; }
  STDMETHODIMP KeyUp(IWindow*, LONG, LONG) override { return S_FALSE; }
  STDMETHODIMP ContainsPoint(IWindow*, short, short, VARIANT_BOOL*) override { return S_OK; }
  STDMETHODIMP ContainsRect(IWindow*, short, short, short, short, VARIANT_BOOL*) override { return S_OK; }
  STDMETHODIMP TouchesRect(IWindow*, short, short, short, short, VARIANT_BOOL*) override { return S_OK; }

 protected:
  ~WindowListener() = default;
};

}  // namespace kz
