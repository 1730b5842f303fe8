#pragma once
// The grid's event source: three connection points, one per version of its events,
// of which only one may hold a sink at a time. A sink of a version gets the events of
// that version and of the older ones.
#include <windows.h>
#include <ocidl.h>

#include "kzcore.h"
#include "module/connection_point.h"

namespace kz {

class GridEventPoints;

class GridEventPoint final : public IConnectionPoint {
 public:
  GridEventPoint(GridEventPoints* group, IConnectionPointContainer* owner, const IID& plain, const IID& events)
      : group_(group), plain_(plain), point_(owner, plain, events) {}
  EventSinks& sinks() { return point_.sinks(); }
  bool answers(REFIID iid) { return IsEqualIID(iid, plain_) || IsEqualIID(iid, point_.sinks().events_iid()); }

  // A point of its own only so that Advise can refuse a second sink; the rest is the
  // module's connection point.
  STDMETHODIMP QueryInterface(REFIID iid, void** result) override;
  STDMETHODIMP_(ULONG) AddRef() override { return point_.AddRef(); }
  STDMETHODIMP_(ULONG) Release() override { return point_.Release(); }
  STDMETHODIMP GetConnectionInterface(IID* iid) override { return point_.GetConnectionInterface(iid); }
  STDMETHODIMP GetConnectionPointContainer(IConnectionPointContainer** result) override {
    return point_.GetConnectionPointContainer(result);
  }
  STDMETHODIMP Advise(IUnknown* sink, DWORD* cookie) override;
  STDMETHODIMP Unadvise(DWORD cookie) override { return point_.Unadvise(cookie); }
  STDMETHODIMP EnumConnections(IEnumConnections** result) override { return point_.EnumConnections(result); }

 private:
  GridEventPoints* group_;
  const IID& plain_;
  ConnectionPoint point_;
};

class GridEventPoints : public IConnectionPointContainer {
 public:
  GridEventPoints();
  STDMETHODIMP EnumConnectionPoints(IEnumConnectionPoints** result) override;
  STDMETHODIMP FindConnectionPoint(REFIID iid, IConnectionPoint** result) override;

  bool connected() { return !v1_.sinks().empty() || !v2_.sinks().empty() || !v3_.sinks().empty(); }

  // Fires an event first defined in version `since` to the sinks of that version and newer.
  template <class Plain, class... Params, class... Args>
  void fire_events(int since, const WCHAR* name, HRESULT (STDMETHODCALLTYPE Plain::*method)(Params...), Args... args) {
    GridEventPoint* points[] = {&v1_, &v2_, &v3_};
    for (int v = since; v <= 3; ++v) {
      if (!points[v - 1]->sinks().empty()) points[v - 1]->sinks().fire(name, method, args...);
    }
  }

 private:
  GridEventPoint v1_, v2_, v3_;
};

}  // namespace kz
