/*
 * Declares a reference-counted control that its owner drives through IDialogButton and its window
 * through IWindowEvents. The owner attaches it to one window, sets its look and, for a button,
 * connects a sink; the window's events then do the rest. Events the control has no use for are
 * answered inline with fixed results. State lasts from Attach to Detach for the window, sink and
 * press, while caption, font and color outlive a Detach.
 */
#pragma once
// A label or a button drawn in a window of the module's tree. It listens to the window's
// events through the plain interface: it paints on Painting and, as a button, reports a
// press released inside it to its one sink.
#include <windows.h>
#include <string>

#include "controls/input_box/dialog_controls.h"
#include "kzcore.h"
#include "module/ref.h"

namespace kzstandin {

// Both bases derive from IUnknown, and the single QueryInterface, AddRef and Release here override
// the methods of both, so they share one count.
class StandInControl final : public kz::IDialogButton, public IWindowEvents {
 public:
  enum class Kind { Label, Button };
  // The kind stays fixed for the object's life and decides the interfaces, the drawing and whether
  // presses count.
  explicit StandInControl(Kind kind) : kind_(kind) {}

  // IUnknown
  STDMETHODIMP QueryInterface(REFIID iid, void** result) override;
  STDMETHODIMP_(ULONG) AddRef() override { return ++refs_; }
  STDMETHODIMP_(ULONG) Release() override;

  // IDialogControl, IDialogButton
  STDMETHODIMP Attach(IWindow* window) override;
  STDMETHODIMP Detach() override;
  STDMETHODIMP SetCaption(BSTR text) override;
  STDMETHODIMP SetBackColor(long color) override;
  STDMETHODIMP SetFontName(BSTR name) override;
  STDMETHODIMP Advise(kz::IDialogButtonEvents* sink) override;
  STDMETHODIMP Unadvise() override;

  // IWindowEvents
  STDMETHODIMP BoundsChanging(IWindow*, short*, short*, short*, short*) override { return S_OK; }
  STDMETHODIMP Painting(IWindow* window, ICanvas* canvas) override;
  // The VARIANT_BOOL is left untouched, so the caller's own initial value stands. CanClose and the
  // three hit tests below do the same.
  STDMETHODIMP CanLoseFocus(IWindow*, VARIANT_BOOL*) override { return S_OK; }
  STDMETHODIMP FocusChanged(IWindow*, VARIANT_BOOL) override { return S_OK; }
  STDMETHODIMP VisibilityChanged(IWindow*, VARIANT_BOOL) override { return S_OK; }
  STDMETHODIMP EnabledStateChanged(IWindow*, VARIANT_BOOL) override { return S_OK; }
  STDMETHODIMP CanClose(IWindow*, VARIANT_BOOL*) override { return S_OK; }
  STDMETHODIMP Closing(IWindow*) override { return S_OK; }
  STDMETHODIMP PointerDown(IWindow* window, short x, short y, LONG state) override;
  STDMETHODIMP PointerUp(IWindow* window, short x, short y, LONG state) override;
  STDMETHODIMP PointerMove(IWindow*, short, short, LONG) override { return S_OK; }
  STDMETHODIMP CapturedPointerEnter(IWindow*) override { return S_OK; }
  STDMETHODIMP CapturedPointerLeave(IWindow*) override { return S_OK; }
  // The key handlers return S_FALSE where the other inline ones return S_OK; SUCCEEDED is true for
  // both, so a caller has to compare the value to tell them apart.
  STDMETHODIMP KeyDown(IWindow*, LONG*, LONG) override { return S_FALSE; }
  STDMETHODIMP KeyPress(IWindow*, LONG, LONG) override { return S_FALSE; }
  STDMETHODIMP KeyUp(IWindow*, LONG, LONG) override { return S_FALSE; }
  STDMETHODIMP ContainsPoint(IWindow*, short, short, VARIANT_BOOL*) override { return S_OK; }
  STDMETHODIMP ContainsRect(IWindow*, short, short, short, short, VARIANT_BOOL*) override { return S_OK; }
  STDMETHODIMP TouchesRect(IWindow*, short, short, short, short, VARIANT_BOOL*) override { return S_OK; }

 private:
  // Private, so the object has to be created with new and ends through Release.
  ~StandInControl();
  bool inside(short x, short y) const;
  void repaint();

  Kind kind_;
  // Starts at 1 for the creator, who owes one Release without having called AddRef.
  ULONG refs_ = 1;
  kz::Ref<IWindow> window_;  // while attached
  // Comes from the window's Advise and is needed to unsubscribe; it has meaning only while window_
  // is set.
  DWORD cookie_ = 0;
  // Holds a reference until Unadvise or Detach.
  kz::Ref<kz::IDialogButtonEvents> sink_;
  // Painting reads caption_ but not font_, which is why SetFontName asks for no repaint.
  std::wstring caption_, font_;
  long back_color_ = 0xFFFFFF;
  // True while a press is open and the pointer capture is held; a label never sets it.
  bool pressed_ = false;
};

}  // namespace kzstandin
