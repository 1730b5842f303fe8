/*
 * Declares a COM listener that is counted apart from the grid it serves. Events with work for the
 * grid are defined in the source file, and the others are answered here at once. The grid has to
 * call detach before it goes, since a window may hold the sink longer.
 */
#pragma once
// The grid's listener on its two windows. The windows hold it, and it reaches the grid
// through a plain link that the grid cuts when it goes, so that no window keeps the
// grid alive.
#include <windows.h>

#include "kzcore.h"

namespace kz {

class CGridBase;

class GridWindowSink final : public IWindowEvents {
 public:
  // The new sink already carries one reference, which belongs to whoever created it.
  explicit GridWindowSink(CGridBase* grid) : grid_(grid) {}
  void detach() { grid_ = nullptr; }

  STDMETHODIMP QueryInterface(REFIID iid, void** result) override;
  STDMETHODIMP_(ULONG) AddRef() override { return ++refs_; }
  STDMETHODIMP_(ULONG) Release() override;

  STDMETHODIMP BoundsChanging(IWindow* window, short* Left, short* Top, short* Width, short* Height) override;
  STDMETHODIMP Painting(IWindow* window, ICanvas* canvas) override;
  // The flag is left as the caller set it, here and in the other queries answered inline.
  STDMETHODIMP CanLoseFocus(IWindow*, VARIANT_BOOL*) override { return S_OK; }
  STDMETHODIMP FocusChanged(IWindow* window, VARIANT_BOOL gotFocus) override;
  STDMETHODIMP VisibilityChanged(IWindow*, VARIANT_BOOL) override { return S_OK; }
  STDMETHODIMP EnabledStateChanged(IWindow*, VARIANT_BOOL) override { return S_OK; }
  STDMETHODIMP CanClose(IWindow*, VARIANT_BOOL*) override { return S_OK; }
  STDMETHODIMP Closing(IWindow*) override { return S_OK; }
  STDMETHODIMP PointerDown(IWindow* window, short x, short y, LONG state) override;
  STDMETHODIMP PointerUp(IWindow* window, short x, short y, LONG state) override;
  STDMETHODIMP PointerMove(IWindow* window, short x, short y, LONG state) override;
  STDMETHODIMP CapturedPointerEnter(IWindow* window) override;
  STDMETHODIMP CapturedPointerLeave(IWindow* window) override;
  STDMETHODIMP KeyDown(IWindow* window, LONG* virtualKeyCode, LONG state) override;
  STDMETHODIMP KeyPress(IWindow*, LONG, LONG) override { return S_FALSE; }
  STDMETHODIMP KeyUp(IWindow* window, LONG virtualKeyCode, LONG state) override;
  STDMETHODIMP ContainsPoint(IWindow*, short, short, VARIANT_BOOL*) override { return S_OK; }
  STDMETHODIMP ContainsRect(IWindow*, short, short, short, short, VARIANT_BOOL*) override { return S_OK; }
  STDMETHODIMP TouchesRect(IWindow*, short, short, short, short, VARIANT_BOOL*) override { return S_OK; }

 private:
  // Private, so that the sink can only live on the heap and end through Release.
  ~GridWindowSink() = default;
  // Not counted, and null after detach; test it before each use.
  CGridBase* grid_;
  ULONG refs_ = 1;
};

}  // namespace kz
