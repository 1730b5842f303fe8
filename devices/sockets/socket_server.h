#pragma once
// CSocketServer: listening TCP sockets, one per included port; the manager's poll
// accepts what is pending on them and asks the server's sinks about each connection.
#include <windows.h>
#include <cstdint>
#include <utility>
#include <vector>

#include "devices/sockets/socket_rules.h"
#include "devices/sockets/winsock_calls.h"
#include "module/connection_point.h"
#include "module/object.h"
#include "module/ref.h"

namespace kz {

class CSocketManager;

class CSocketServer : public ObjectBase,
                      public Dispatch<ISocketServer>,
                      public ErrorSupport<ISocketServer>,
                      public ConnectionPoints {
 public:
  static constexpr ModuleSlot kSlot = ModuleSlot::None;
  static constexpr InterfaceEntry<CSocketServer> kInterfaces[] = {
      {IID_IUnknown, as<CSocketServer, ISocketServer>},
      {IID_IDispatch, as<CSocketServer, ISocketServer>},
      {IID_ISocketServer, as<CSocketServer, ISocketServer>},
      {IID_ISupportErrorInfo, as<CSocketServer, ISupportErrorInfo>},
      {IID_IConnectionPointContainer, as<CSocketServer, IConnectionPointContainer>},
  };
  // Connections taken from one port in one poll; the rest wait in the system's queue for the
  // next (a flood of requests cannot hold the poll).
  static constexpr int kAcceptsPerPoll = 64;
  // The longest queue of connections the system keeps for a listening socket: requests that
  // come together wait there for the next poll instead of being dropped, which would leave
  // each client to its own retries, seconds apart.
  static constexpr int kListenBacklog = 0x7FFFFFFF;

  CSocketServer(Module* module, CSocketManager* manager);
  ~CSocketServer() override;

  // (port, listening socket) of every included port.
  const std::vector<std::pair<long, UniqueSocket>>& listeners() const { return listeners_; }
  // Accepts what waits on a listening socket that select found readable.
  void accept_pending(long port, uintptr_t listener);

  // ISocketServer
  STDMETHODIMP IncludePort(long port, VARIANT_BOOL shouldInclude) override;

 private:
  HRESULT fail(int system_error);
  bool listening(long port, uintptr_t listener) const;

  Ref<CSocketManager> manager_;
  std::vector<std::pair<long, UniqueSocket>> listeners_;
  ConnectionPoint point_;
};

}  // namespace kz
