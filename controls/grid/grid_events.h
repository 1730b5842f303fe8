#pragma once
// The grid's event source: three connection points, one per version of its events,
// of which only one may hold a sink at a time (the grid talks to one listener: the
// tessel that owns it). Each is found by its plain interface (listeners inside the
// module) or its dispinterface. A sink of a version gets the events of that version
// and of the older ones.
#include <windows.h>
#include <ocidl.h>

#include "kzcore.h"
#include "module/connection_point.h"

namespace kz {

class GridEventPoints : public ConnectionPoints {
 public:
  GridEventPoints() { publish({&v1_, &v2_, &v3_}); }

  // Fires an event first defined in version `since` to the sinks of that version and newer.
  template <class Plain, class... Params, class... Args>
  void fire_events(int since, const WCHAR* name, HRESULT (STDMETHODCALLTYPE Plain::*method)(Params...), Args... args) {
    ConnectionPoint* points[] = {&v1_, &v2_, &v3_};
    for (int v = since; v <= 3; ++v) {
      if (!points[v - 1]->sinks().empty()) points[v - 1]->sinks().fire(name, method, args...);
    }
  }

 private:
  ConnectionPoint v1_{this, IID_IGridBaseEvents, DIID__IGridBaseEvents_dispatch, SinkLimit::OneAmongPoints,
                      FoundBy::EventsOrPlain};
  ConnectionPoint v2_{this, IID_IGridBaseEvents2, DIID__IGridBaseEvents2_dispatch, SinkLimit::OneAmongPoints,
                      FoundBy::EventsOrPlain};
  ConnectionPoint v3_{this, IID_IGridBaseEvents3, DIID__IGridBaseEvents3_dispatch, SinkLimit::OneAmongPoints,
                      FoundBy::EventsOrPlain};
};

}  // namespace kz
