#include "module/connection_point.h"

#include "module/enumerator.h"

namespace kz {

namespace {

struct ConnectionPolicy {
  using Item = CONNECTDATA;
  static constexpr const IID& kIid = IID_IEnumConnections;
  static void take(CONNECTDATA& item) { item.pUnk->AddRef(); }
  static void drop(CONNECTDATA& item) { item.pUnk->Release(); }
};

struct PointPolicy {
  using Item = IConnectionPoint*;
  static constexpr const IID& kIid = IID_IEnumConnectionPoints;
  static void take(IConnectionPoint* item) { item->AddRef(); }
  static void drop(IConnectionPoint* item) { item->Release(); }
};

}  // namespace

STDMETHODIMP ConnectionPoint::QueryInterface(REFIID iid, void** result) {
  if (!result) return E_POINTER;
  if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IConnectionPoint)) {
    *result = static_cast<IConnectionPoint*>(this);
    AddRef();
    return S_OK;
  }
  *result = nullptr;
  return E_NOINTERFACE;
}

bool ConnectionPoint::found_by(REFIID iid) const {
  if (IsEqualIID(iid, sinks_.events_iid())) return true;
  return found_by_ == FoundBy::EventsOrPlain && IsEqualIID(iid, sinks_.plain_iid());
}

bool ConnectionPoint::full() const {
  switch (limit_) {
    case SinkLimit::Many:
    case SinkLimit::EachOnce: return false;
    case SinkLimit::One: return !sinks_.empty();
    case SinkLimit::OneAmongPoints: return group_ && group_->holds_sink();
  }
  return false;
}

STDMETHODIMP ConnectionPoint::Advise(IUnknown* sink, DWORD* cookie) {
  // A null sink or cookie skips the limit, so advise below answers it with E_POINTER even when the
  // point is full.
  if (sink && cookie && full()) {
    *cookie = 0;
    return CONNECT_E_ADVISELIMIT;
  }
  // A repeated Advise hands out the same cookie without counting, so a single Unadvise ends the
  // connection for every caller that got it.
  if (limit_ == SinkLimit::EachOnce && sink && cookie) {
    if (DWORD connected = sinks_.cookie_of(sink)) {
      *cookie = connected;
      return S_OK;
    }
  }
  return sinks_.advise(sink, cookie);
}

STDMETHODIMP ConnectionPoint::GetConnectionInterface(IID* iid) {
  if (!iid) return E_POINTER;
  *iid = sinks_.events_iid();
  return S_OK;
}

STDMETHODIMP ConnectionPoint::GetConnectionPointContainer(IConnectionPointContainer** result) {
  if (!result) return E_POINTER;
  owner_->AddRef();
  *result = owner_;
  return S_OK;
}

STDMETHODIMP ConnectionPoint::EnumConnections(IEnumConnections** result) {
  std::vector<CONNECTDATA> items;
  for (const EventSinks::Sink& sink : sinks_.sinks()) {
    // A sink is held through either its plain or its automation interface. The pointer is borrowed
    // from the list; the enumerator takes references of its own when Create copies the items.
    IUnknown* unknown = sink.plain ? sink.plain.get() : static_cast<IUnknown*>(sink.automation.get());
    items.push_back(CONNECTDATA{unknown, sink.cookie});
  }
  return Enumerator<IEnumConnections, ConnectionPolicy>::Create(items, 0, result);
}

void ConnectionPoints::publish(std::initializer_list<ConnectionPoint*> points) {
  points_.assign(points);
  for (ConnectionPoint* point : points_) point->group_ = this;
}

bool ConnectionPoints::holds_sink() const {
  for (const ConnectionPoint* point : points_) {
    if (!point->sinks_.empty()) return true;
  }
  return false;
}

STDMETHODIMP ConnectionPoints::EnumConnectionPoints(IEnumConnectionPoints** result) {
  // A reference the enumerator takes on a point is counted by the point's owner, so an enumerator
  // with points in it keeps the whole object alive.
  std::vector<IConnectionPoint*> items(points_.begin(), points_.end());
  return Enumerator<IEnumConnectionPoints, PointPolicy>::Create(items, 0, result);
}

STDMETHODIMP ConnectionPoints::FindConnectionPoint(REFIID iid, IConnectionPoint** result) {
  if (!result) return E_POINTER;
  *result = nullptr;
  for (ConnectionPoint* point : points_) {
    if (point->found_by(iid)) {
      point->AddRef();
      *result = point;
      return S_OK;
    }
  }
  return CONNECT_E_NOCONNECTION;
}

}  // namespace kz
