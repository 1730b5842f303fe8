/*
 * Passes window, timer and scroll events on to up to three targets held by plain pointers, and
 * answers S_OK for a target that is null. The sources hold counted references to the relay, so it
 * can outlive its targets; the owner has to call detach() before it is destroyed. The free
 * functions at the end connect and disconnect a sink on a source's connection point, with a cookie
 * of 0 standing for "not connected".
 */
#pragma once
// A listener that a control advises on its window, its timer and its scroll bar in its
// own place. Those sources hold their listeners, and the control holds them, so
// advising the control itself would make a cycle that no one frees; the relay holds
// the control by a plain pointer that the control clears before it goes.
#include <windows.h>
#include <atomic>

#include "kzcore.h"

namespace kz {

class EventRelay final : public IWindowEvents, public ITimerEvents, public IScrollEvents {
 public:
  // A target may be null from the start: a control that listens to no scroll bar passes null for
  // scroll, and PositionChanged then does nothing.
  EventRelay(IWindowEvents* window, ITimerEvents* timer, IScrollEvents* scroll)
      : window_(window), timer_(timer), scroll_(scroll) {}
  // The control is going: later events are dropped.
  void detach() { window_ = nullptr, timer_ = nullptr, scroll_ = nullptr; }

  STDMETHODIMP QueryInterface(REFIID iid, void** result) override {
    if (!result) return E_POINTER;
    *result = nullptr;
    // Each of the three bases has its own IUnknown, so IID_IUnknown is tied to the IWindowEvents
    // one: COM compares IUnknown pointers to tell whether two interfaces belong to the same
    // object.
    if (iid == IID_IUnknown || iid == IID_IWindowEvents) {
      *result = static_cast<IWindowEvents*>(this);
    } else if (iid == IID_ITimerEvents) {
      *result = static_cast<ITimerEvents*>(this);
    } else if (iid == IID_IScrollEvents) {
      *result = static_cast<IScrollEvents*>(this);
    } else {
      return E_NOINTERFACE;
    }
    // The reference is taken only for an interface that was found; the E_NOINTERFACE path leaves
    // the count alone and *result null.
    AddRef();
    return S_OK;
  }
  STDMETHODIMP_(ULONG) AddRef() override { return ++refs_; }
  STDMETHODIMP_(ULONG) Release() override {
    // The new count is kept in a local because refs_ is gone once the relay has deleted itself.
    ULONG left = --refs_;
    if (left == 0) delete this;
    return left;
  }

  // IWindowEvents
  STDMETHODIMP BoundsChanging(IWindow* w, short* l, short* t, short* wd, short* h) override {
    // With no target the out parameters keep the values the source put in them, here and in the
    // other events, so the source sees the same result as from a listener that changes nothing.
    return window_ ? window_->BoundsChanging(w, l, t, wd, h) : S_OK;
  }
  STDMETHODIMP Painting(IWindow* w, ICanvas* c) override { return window_ ? window_->Painting(w, c) : S_OK; }
  STDMETHODIMP CanLoseFocus(IWindow* w, VARIANT_BOOL* ok) override {
    return window_ ? window_->CanLoseFocus(w, ok) : S_OK;
  }
  STDMETHODIMP FocusChanged(IWindow* w, VARIANT_BOOL got) override {
    return window_ ? window_->FocusChanged(w, got) : S_OK;
  }
  STDMETHODIMP VisibilityChanged(IWindow* w, VARIANT_BOOL v) override {
    return window_ ? window_->VisibilityChanged(w, v) : S_OK;
  }
  STDMETHODIMP EnabledStateChanged(IWindow* w, VARIANT_BOOL v) override {
    return window_ ? window_->EnabledStateChanged(w, v) : S_OK;
  }
  STDMETHODIMP CanClose(IWindow* w, VARIANT_BOOL* c) override { return window_ ? window_->CanClose(w, c) : S_OK; }
  STDMETHODIMP Closing(IWindow* w) override { return window_ ? window_->Closing(w) : S_OK; }
  STDMETHODIMP PointerDown(IWindow* w, short x, short y, LONG s) override {
    return window_ ? window_->PointerDown(w, x, y, s) : S_OK;
  }
  STDMETHODIMP PointerUp(IWindow* w, short x, short y, LONG s) override {
    return window_ ? window_->PointerUp(w, x, y, s) : S_OK;
  }
  STDMETHODIMP PointerMove(IWindow* w, short x, short y, LONG s) override {
    return window_ ? window_->PointerMove(w, x, y, s) : S_OK;
  }
  STDMETHODIMP CapturedPointerEnter(IWindow* w) override { return window_ ? window_->CapturedPointerEnter(w) : S_OK; }
  STDMETHODIMP CapturedPointerLeave(IWindow* w) override { return window_ ? window_->CapturedPointerLeave(w) : S_OK; }
  STDMETHODIMP KeyDown(IWindow* w, LONG* code, LONG s) override {
    return window_ ? window_->KeyDown(w, code, s) : S_OK;
  }
  STDMETHODIMP KeyPress(IWindow* w, LONG code, LONG s) override {
    return window_ ? window_->KeyPress(w, code, s) : S_OK;
  }
  STDMETHODIMP KeyUp(IWindow* w, LONG code, LONG s) override { return window_ ? window_->KeyUp(w, code, s) : S_OK; }
  STDMETHODIMP ContainsPoint(IWindow* w, short x, short y, VARIANT_BOOL* c) override {
    return window_ ? window_->ContainsPoint(w, x, y, c) : S_OK;
  }
  STDMETHODIMP ContainsRect(IWindow* w, short l, short t, short wd, short h, VARIANT_BOOL* c) override {
    return window_ ? window_->ContainsRect(w, l, t, wd, h, c) : S_OK;
  }
  STDMETHODIMP TouchesRect(IWindow* w, short l, short t, short wd, short h, VARIANT_BOOL* c) override {
    return window_ ? window_->TouchesRect(w, l, t, wd, h, c) : S_OK;
  }

  // ITimerEvents
  STDMETHODIMP Trigger(ITimer* timer) override { return timer_ ? timer_->Trigger(timer) : S_OK; }

  // IScrollEvents
  STDMETHODIMP PositionChanged(IScrollBar* bar, short pos, ScrollReasonConstants reason) override {
    return scroll_ ? scroll_->PositionChanged(bar, pos, reason) : S_OK;
  }

 private:
  // Private, so the relay cannot live on the stack or be deleted from outside; it ends through
  // Release.
  ~EventRelay() = default;
  // Starts at 1, the creator's own reference, so the first AddRef makes it 2.
  std::atomic<ULONG> refs_{1};
  IWindowEvents* window_;
  ITimerEvents* timer_;
  IScrollEvents* scroll_;
};

}  // namespace kz

namespace kz {

// The connection point of events (a dispinterface identifier) of source.
inline HRESULT find_point(IUnknown* source, REFIID events, IConnectionPoint** point) {
  *point = nullptr;
  // The result is cleared before this test, so callers find a null point on every failure up to
  // FindConnectionPoint.
  if (!source) return E_POINTER;
  IConnectionPointContainer* container = nullptr;
  HRESULT hr = source->QueryInterface(IID_IConnectionPointContainer, reinterpret_cast<void**>(&container));
  if (FAILED(hr)) return hr;
  hr = container->FindConnectionPoint(events, point);
  // The container was needed for the lookup alone; the point found carries its own reference,
  // which the caller releases.
  container->Release();
  return hr;
}

// Connects sink to the events point of source. The cookie is zeroed first, so when the point
// cannot be found it stays 0 and a later unadvise_on does nothing.
inline HRESULT advise_on(IUnknown* source, REFIID events, IUnknown* sink, DWORD* cookie) {
  *cookie = 0;
  IConnectionPoint* point = nullptr;
  HRESULT hr = find_point(source, events, &point);
  if (FAILED(hr)) return hr;
  hr = point->Advise(sink, cookie);
  // Dropping the point does not end the connection, which lasts until Unadvise is called with the
  // cookie.
  point->Release();
  return hr;
}

// Ends a connection made by advise_on. The cookie is cleared once Unadvise has been tried,
// whatever it returned, so a second call gives S_FALSE; if the point cannot be found the cookie is
// kept.
inline HRESULT unadvise_on(IUnknown* source, REFIID events, DWORD* cookie) {
  if (!source || *cookie == 0) return S_FALSE;
  IConnectionPoint* point = nullptr;
  HRESULT hr = find_point(source, events, &point);
  if (FAILED(hr)) return hr;
  hr = point->Unadvise(*cookie);
  point->Release();
  *cookie = 0;
  return hr;
}

}  // namespace kz
