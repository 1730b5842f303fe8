#pragma once
// The grid's event source: three connection points, one per version of its events,
// of which only one may hold a sink at a time. A sink of a version gets the events of
// that version and of the older ones.
#include <windows.h>
#include <ocidl.h>

#include "kzcore.h"
#include "module/event_sinks.h"

namespace kz {

class GridEventPoints;

class GridEventPoint final : public IConnectionPoint {
 public:
  GridEventPoint(GridEventPoints* group, IConnectionPointContainer* owner, const IID& plain, const IID& events)
      : group_(group), owner_(owner), plain_(plain), sinks_(plain, events) {}
  EventSinks& sinks() { return sinks_; }
  bool answers(REFIID iid) const { return IsEqualIID(iid, plain_) || IsEqualIID(iid, sinks_.events_iid()); }

  STDMETHODIMP QueryInterface(REFIID iid, void** result) override;
  STDMETHODIMP_(ULONG) AddRef() override { return owner_->AddRef(); }
  STDMETHODIMP_(ULONG) Release() override { return owner_->Release(); }
  STDMETHODIMP GetConnectionInterface(IID* iid) override;
  STDMETHODIMP GetConnectionPointContainer(IConnectionPointContainer** result) override;
  STDMETHODIMP Advise(IUnknown* sink, DWORD* cookie) override;
  STDMETHODIMP Unadvise(DWORD cookie) override { return sinks_.unadvise(cookie); }
  STDMETHODIMP EnumConnections(IEnumConnections** result) override;

 private:
  GridEventPoints* group_;
  IConnectionPointContainer* owner_;
  const IID& plain_;
  EventSinks sinks_;
};

class GridEventPoints : public IConnectionPointContainer {
 public:
  GridEventPoints();
  STDMETHODIMP EnumConnectionPoints(IEnumConnectionPoints** result) override;
  STDMETHODIMP FindConnectionPoint(REFIID iid, IConnectionPoint** result) override;

  bool connected() { return !v1_.sinks().empty() || !v2_.sinks().empty() || !v3_.sinks().empty(); }

  // Fires an event first defined in version `since` to the sinks of that version and newer.
  template <class Plain, class... Params, class... Args>
  void fire_events(int since, const WCHAR* name, HRESULT (STDMETHODCALLTYPE Plain::*method)(Params...),
                   Args... args) {
    GridEventPoint* points[] = {&v1_, &v2_, &v3_};
    for (int v = since; v <= 3; ++v) {
      if (!points[v - 1]->sinks().empty()) points[v - 1]->sinks().fire(name, method, args...);
    }
  }

 private:
  GridEventPoint v1_, v2_, v3_;
};

}  // namespace kz
