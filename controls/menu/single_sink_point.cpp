/*
 * Lets one listener at a time connect to a control, through COM's IConnectionPoint or through
 * advise() inside the module, and hands out enumerators over the connection and the point. Both
 * ways in end in the same Advise, so they share the one place in sinks_. References on the point
 * are counted by the owner, so holding the point keeps the owner alive.
 */
#include "controls/menu/single_sink_point.h"

#include <vector>

#include "module/enumerator.h"

namespace kz {

namespace {

struct ConnectionPolicy {
  using Item = CONNECTDATA;
  static const IID& iid() { return IID_IEnumConnections; }
  // Listed listeners are counted through pUnk, so it must not be null.
  static void take(CONNECTDATA& item) { item.pUnk->AddRef(); }
  static void drop(CONNECTDATA& item) { item.pUnk->Release(); }
};

struct PointPolicy {
  using Item = IConnectionPoint*;
  static const IID& iid() { return IID_IEnumConnectionPoints; }
  static void take(IConnectionPoint* item) { item->AddRef(); }
  static void drop(IConnectionPoint* item) { item->Release(); }
};

}  // namespace

HRESULT SingleSinkPoint::advise(REFIID iid, IUnknown* sink, DWORD* cookie) {
  if (cookie) *cookie = 0;
  // iid is checked here but not passed on; Advise hands sinks_ the sink alone.
  if (!IsEqualIID(iid, plain_) && !IsEqualIID(iid, sinks_.events_iid())) return CONNECT_E_CANNOTCONNECT;
  return Advise(sink, cookie);
}

STDMETHODIMP SingleSinkPoint::QueryInterface(REFIID iid, void** result) {
  // The point answers for itself alone; the owner's interfaces are reached through
  // GetConnectionPointContainer.
  if (!result) return E_POINTER;
  if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IConnectionPoint)) {
    *result = static_cast<IConnectionPoint*>(this);
    AddRef();
    return S_OK;
  }
  *result = nullptr;
  return E_NOINTERFACE;
}

STDMETHODIMP SingleSinkPoint::GetConnectionInterface(IID* iid) {
  if (!iid) return E_POINTER;
  *iid = sinks_.events_iid();
  return S_OK;
}

STDMETHODIMP SingleSinkPoint::GetConnectionPointContainer(IConnectionPointContainer** result) {
  if (!result) return E_POINTER;
  // The caller receives a counted reference and has to release it.
  owner_->AddRef();
  *result = owner_;
  return S_OK;
}

STDMETHODIMP SingleSinkPoint::Advise(IUnknown* sink, DWORD* cookie) {
  if (!cookie) return E_POINTER;
  *cookie = 0;
  if (!sink) return E_POINTER;
  if (!sinks_.empty()) return CONNECT_E_ADVISELIMIT;
  return sinks_.advise(sink, cookie);
}

STDMETHODIMP SingleSinkPoint::EnumConnections(IEnumConnections** result) {
  std::vector<CONNECTDATA> items;
  for (const EventSinks::Sink& sink : sinks_.sinks()) {
    // A sink may hold a plain or an automation interface; the plain one is listed when present.
    IUnknown* unknown = sink.plain ? sink.plain.get() : static_cast<IUnknown*>(sink.automation.get());
    items.push_back(CONNECTDATA{unknown, sink.cookie});
  }
  return Enumerator<IEnumConnections, ConnectionPolicy>::Create(items, 0, result);
}

HRESULT SingleSinkPoint::enumerate_points(IEnumConnectionPoints** result) {
  std::vector<IConnectionPoint*> items{static_cast<IConnectionPoint*>(this)};
  return Enumerator<IEnumConnectionPoints, PointPolicy>::Create(items, 0, result);
}

HRESULT SingleSinkPoint::find_point(REFIID iid, IConnectionPoint** result) {
  if (!result) return E_POINTER;
  *result = nullptr;
  // The point is found by the automation identifier; the plain one, which advise() accepts, gives
  // CONNECT_E_NOCONNECTION here.
  if (!IsEqualIID(iid, sinks_.events_iid())) return CONNECT_E_NOCONNECTION;
  AddRef();
  *result = this;
  return S_OK;
}

}  // namespace kz
