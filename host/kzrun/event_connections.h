#pragma once
// The event connections that scripts make with CreateObject(name, prefix) and
// ConnectObject, so that DisconnectObject and the end of the run can undo them.
#include <activscp.h>
#include <string>
#include <vector>

#include "module/com_object.h"
#include "host/kzrun/run_outcome.h"

namespace kzrun {

class EventConnections {
 public:
  explicit EventConnections(const RunOutcome& outcome) : outcome_(outcome) {}
  EventConnections(const EventConnections&) = delete;
  EventConnections& operator=(const EventConnections&) = delete;
  ~EventConnections() { disconnect_all(); }

  // The script's global object, whose Subs handle the events; null detaches.
  void attach(IDispatch* script) { script_.assign(script); }

  // Connects every event interface of object that its type library describes.
  HRESULT connect(IDispatch* object, const std::wstring& prefix);
  HRESULT disconnect(IDispatch* object);
  void disconnect_all();

 private:
  struct Connection {
    kz::Ref<IUnknown> identity;
    kz::Ref<IConnectionPoint> point;
    DWORD cookie;
  };
  HRESULT connect_point(IUnknown* identity, ITypeLib* library, IConnectionPoint* point, const std::wstring& prefix);

  const RunOutcome& outcome_;
  kz::Ref<IDispatch> script_;
  std::vector<Connection> connections_;
};

}  // namespace kzrun
