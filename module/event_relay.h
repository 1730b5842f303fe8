#pragma once
// The listener that a control subscribes to its windows, timers and scroll bars in its own
// place. Those sources hold their listeners and the control holds them, so subscribing the
// control itself would make a cycle that no one frees: the relay holds the control by plain
// pointers, which the control clears (detach) before it goes. Each event holds the control
// while it runs, so a handler that drops the control's last reference frees it only once
// the control's own code has returned.
#include <windows.h>

#include "kzcore.h"
#include "module/com_object.h"

namespace kz {

class EventRelay : public IWindowEvents, public ITimerEvents, public IScrollEvents {
 public:
  static constexpr InterfaceEntry<EventRelay> kInterfaces[] = {
      {IID_IUnknown, as<EventRelay, IWindowEvents>},
      {IID_IWindowEvents, as<EventRelay, IWindowEvents>},
      {IID_ITimerEvents, as<EventRelay, ITimerEvents>},
      {IID_IScrollEvents, as<EventRelay, IScrollEvents>},
  };
  // Each is an interface of the control, or null for events it does not hear.
  EventRelay(IWindowEvents* window, ITimerEvents* timer, IScrollEvents* scroll)
      : window_(window), timer_(timer), scroll_(scroll) {}
  virtual ~EventRelay() = default;
  // The control is going: later events are dropped.
  void detach() { window_ = nullptr, timer_ = nullptr, scroll_ = nullptr; }

  // IWindowEvents
  STDMETHODIMP BoundsChanging(IWindow* w, short* l, short* t, short* wd, short* h) override {
    return forward(window_, &IWindowEvents::BoundsChanging, w, l, t, wd, h);
  }
  STDMETHODIMP Painting(IWindow* w, ICanvas* c) override { return forward(window_, &IWindowEvents::Painting, w, c); }
  STDMETHODIMP CanLoseFocus(IWindow* w, VARIANT_BOOL* ok) override {
    return forward(window_, &IWindowEvents::CanLoseFocus, w, ok);
  }
  STDMETHODIMP FocusChanged(IWindow* w, VARIANT_BOOL got) override {
    return forward(window_, &IWindowEvents::FocusChanged, w, got);
  }
  STDMETHODIMP VisibilityChanged(IWindow* w, VARIANT_BOOL v) override {
    return forward(window_, &IWindowEvents::VisibilityChanged, w, v);
  }
  STDMETHODIMP EnabledStateChanged(IWindow* w, VARIANT_BOOL v) override {
    return forward(window_, &IWindowEvents::EnabledStateChanged, w, v);
  }
  STDMETHODIMP CanClose(IWindow* w, VARIANT_BOOL* c) override {
    return forward(window_, &IWindowEvents::CanClose, w, c);
  }
  STDMETHODIMP Closing(IWindow* w) override { return forward(window_, &IWindowEvents::Closing, w); }
  STDMETHODIMP PointerDown(IWindow* w, short x, short y, LONG s) override {
    return forward(window_, &IWindowEvents::PointerDown, w, x, y, s);
  }
  STDMETHODIMP PointerUp(IWindow* w, short x, short y, LONG s) override {
    return forward(window_, &IWindowEvents::PointerUp, w, x, y, s);
  }
  STDMETHODIMP PointerMove(IWindow* w, short x, short y, LONG s) override {
    return forward(window_, &IWindowEvents::PointerMove, w, x, y, s);
  }
  STDMETHODIMP CapturedPointerEnter(IWindow* w) override {
    return forward(window_, &IWindowEvents::CapturedPointerEnter, w);
  }
  STDMETHODIMP CapturedPointerLeave(IWindow* w) override {
    return forward(window_, &IWindowEvents::CapturedPointerLeave, w);
  }
  STDMETHODIMP KeyDown(IWindow* w, LONG* code, LONG s) override {
    return forward(window_, &IWindowEvents::KeyDown, w, code, s);
  }
  STDMETHODIMP KeyPress(IWindow* w, LONG code, LONG s) override {
    return forward(window_, &IWindowEvents::KeyPress, w, code, s);
  }
  STDMETHODIMP KeyUp(IWindow* w, LONG code, LONG s) override {
    return forward(window_, &IWindowEvents::KeyUp, w, code, s);
  }
  STDMETHODIMP ContainsPoint(IWindow* w, short x, short y, VARIANT_BOOL* c) override {
    return forward(window_, &IWindowEvents::ContainsPoint, w, x, y, c);
  }
  STDMETHODIMP ContainsRect(IWindow* w, short l, short t, short wd, short h, VARIANT_BOOL* c) override {
    return forward(window_, &IWindowEvents::ContainsRect, w, l, t, wd, h, c);
  }
  STDMETHODIMP TouchesRect(IWindow* w, short l, short t, short wd, short h, VARIANT_BOOL* c) override {
    return forward(window_, &IWindowEvents::TouchesRect, w, l, t, wd, h, c);
  }

  // ITimerEvents
  STDMETHODIMP Trigger(ITimer* timer) override { return forward(timer_, &ITimerEvents::Trigger, timer); }

  // IScrollEvents
  STDMETHODIMP PositionChanged(IScrollBar* bar, short pos, ScrollReasonConstants reason) override {
    return forward(scroll_, &IScrollEvents::PositionChanged, bar, pos, reason);
  }

 private:
  template <class Events, class... Params, class... Args>
  static HRESULT forward(Events* control, HRESULT (STDMETHODCALLTYPE Events::*method)(Params...), Args... args) {
    if (!control) return S_OK;
    Ref<Events> keep = Ref<Events>::share(control);
    return (control->*method)(args...);
  }

  IWindowEvents* window_;
  ITimerEvents* timer_;
  IScrollEvents* scroll_;
};

}  // namespace kz
