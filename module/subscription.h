#pragma once
// One listener's connection to one event source, ended by its destructor: a listener that
// is freed, or that moves to another source, leaves no connection behind and keeps no
// cookie of its own. The subscription holds the source until it ends.
//
//   Subscription window_events_;
//   hr = window_events_.advise(window, DIID__IWindowEvents_dispatch, relay);   // a connection point
//   hr = timer_events_.listen(timer, relay);     // an internal source's AdviseListener
//   window_events_.end();                        // or let the destructor end it
#include <windows.h>
#include <ocidl.h>
#include <utility>

#include "module/ref.h"

namespace kz {

class Subscription {
 public:
  Subscription() = default;
  ~Subscription() { end(); }
  Subscription(Subscription&& other) noexcept { *this = std::move(other); }
  Subscription& operator=(Subscription&& other) noexcept {
    if (this != &other) {
      end();
      source_ = std::move(other.source_);
      cookie_ = std::exchange(other.cookie_, 0);
      unadvise_ = other.unadvise_;
    }
    return *this;
  }
  Subscription(const Subscription&) = delete;
  Subscription& operator=(const Subscription&) = delete;

  // Connects sink to the point of events that source's container finds; ends the
  // subscription held before.
  HRESULT advise(IUnknown* source, REFIID events, IUnknown* sink) {
    end();
    if (!source) return E_POINTER;
    Ref<IConnectionPointContainer> container;
    HRESULT hr = source->QueryInterface(IID_IConnectionPointContainer, container.put_void());
    Ref<IConnectionPoint> point;
    if (SUCCEEDED(hr)) hr = container->FindConnectionPoint(events, point.put());
    DWORD cookie = 0;
    if (SUCCEEDED(hr)) hr = point->Advise(sink, &cookie);
    if (FAILED(hr)) return hr;
    source_ = Ref<IUnknown>(point.detach());
    cookie_ = cookie;
    unadvise_ = [](IUnknown* held, DWORD c) { return static_cast<IConnectionPoint*>(held)->Unadvise(c); };
    return hr;
  }

  // Connects sink through an internal source's AdviseListener; ends the one held before.
  template <class Source, class Sink>
  HRESULT listen(Source* source, Sink* sink) {
    end();
    if (!source) return E_POINTER;
    DWORD cookie = 0;
    HRESULT hr = source->AdviseListener(sink, &cookie);
    if (FAILED(hr)) return hr;
    source_ = Ref<IUnknown>::share(source);
    cookie_ = cookie;
    unadvise_ = [](IUnknown* held, DWORD c) { return static_cast<Source*>(held)->UnadviseListener(c); };
    return hr;
  }

  // Disconnects now: the source's answer, or S_FALSE when there was nothing to end.
  HRESULT end() {
    if (!cookie_) return S_FALSE;
    Ref<IUnknown> source = std::move(source_);
    return unadvise_(source.get(), std::exchange(cookie_, 0));
  }
  bool connected() const { return cookie_ != 0; }

 private:
  Ref<IUnknown> source_;  // the connection point, or the internal source
  DWORD cookie_ = 0;
  HRESULT (*unadvise_)(IUnknown* source, DWORD cookie) = nullptr;
};

}  // namespace kz
