#pragma once
// A listener of the grid's events through one of its plain versions: it records each event
// but PaintCell in the shared log, keeps the cells it was asked to paint, and may act on any
// event through on_event (PaintCell too, unrecorded).
#include <string>
#include <utility>
#include <vector>

#include "tests/shell/sinks.h"

namespace kztest {

class GridEventLog : public SinkBase<IGridBaseEvents3> {
 public:
  static constexpr kz::InterfaceEntry<GridEventLog> kInterfaces[] = {
      {IID_IUnknown, kz::as<GridEventLog, IGridBaseEvents3>}};
  GridEventLog(EventLog& log, std::string name, const IID& version = IID_IGridBaseEvents3)
      : SinkBase(log, std::move(name)), version_(version) {}
  std::vector<std::vector<long>> painted;  // row, col, left, top, width, height, selected

  // The one version it listens through, chosen by the test.
  HRESULT query_other_interface(REFIID iid, void** out) {
    if (!IsEqualIID(iid, version_)) return E_NOINTERFACE;
    *out = static_cast<IGridBaseEvents3*>(this);
    AddRef();
    return S_OK;
  }
  STDMETHODIMP PaintCell(ICanvas*, LONG, short row, short col, short left, short top, short width, short height,
                         VARIANT_BOOL selected) override {
    painted.push_back({row, col, left, top, width, height, selected ? 1 : 0});
    if (on_event) on_event("PaintCell");
    return S_OK;
  }
  STDMETHODIMP GridBaseClick() override { return done("Click"); }
  STDMETHODIMP GridBaseSelectCell() override { return done("SelectCell"); }
  STDMETHODIMP GridBaseKeyCRLF() override { return done("KeyCRLF"); }
  STDMETHODIMP GridBaseKeySelectCell() override { return done("KeySelectCell"); }
  STDMETHODIMP MouseDown() override { return done("MouseDown"); }
  STDMETHODIMP LeftColChanged() override { return done("LeftColChanged"); }
  STDMETHODIMP TopRowChanged() override { return done("TopRowChanged"); }

 private:
  IID version_;
};

using GridSink = kz::Object<GridEventLog, kz::Freed::ByScope>;

}  // namespace kztest
