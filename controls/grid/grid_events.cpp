#include "controls/grid/grid_events.h"

#include <vector>

#include "module/enumerator.h"

namespace kz {

namespace {

struct PointPolicy {
  using Item = IConnectionPoint*;
  static const IID& iid() { return IID_IEnumConnectionPoints; }
  static void take(IConnectionPoint* item) { item->AddRef(); }
  static void drop(IConnectionPoint* item) { item->Release(); }
};

}  // namespace

STDMETHODIMP GridEventPoint::QueryInterface(REFIID iid, void** result) {
  if (!result) return E_POINTER;
  if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IConnectionPoint)) {
    *result = static_cast<IConnectionPoint*>(this);
    AddRef();
    return S_OK;
  }
  *result = nullptr;
  return E_NOINTERFACE;
}

// The grid talks to one listener: the tessel that owns it.
STDMETHODIMP GridEventPoint::Advise(IUnknown* sink, DWORD* cookie) {
  if (!cookie) return E_POINTER;
  *cookie = 0;
  if (group_->connected()) return CONNECT_E_ADVISELIMIT;
  return point_.Advise(sink, cookie);
}

GridEventPoints::GridEventPoints()
    : v1_(this, this, IID_IGridBaseEvents, DIID__IGridBaseEvents_dispatch),
      v2_(this, this, IID_IGridBaseEvents2, DIID__IGridBaseEvents2_dispatch),
      v3_(this, this, IID_IGridBaseEvents3, DIID__IGridBaseEvents3_dispatch) {}

STDMETHODIMP GridEventPoints::EnumConnectionPoints(IEnumConnectionPoints** result) {
  std::vector<IConnectionPoint*> items = {&v1_, &v2_, &v3_};
  return Enumerator<IEnumConnectionPoints, PointPolicy>::Create(items, 0, result);
}

// Each version is found by its plain interface (listeners inside the module) or its
// automation form; any other identifier names no event of the grid.
STDMETHODIMP GridEventPoints::FindConnectionPoint(REFIID iid, IConnectionPoint** result) {
  if (!result) return E_POINTER;
  *result = nullptr;
  for (GridEventPoint* point : {&v1_, &v2_, &v3_}) {
    if (point->answers(iid)) {
      point->AddRef();
      *result = point;
      return S_OK;
    }
  }
  return CONNECT_E_NOCONNECTION;
}

}  // namespace kz
