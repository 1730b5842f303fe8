#pragma once
// CSocketManager: the module's one socket manager. It holds the Winsock session, makes
// addresses, sockets and servers, resolves names, and polls every open socket and
// listening socket with one select every 200 ms, raising the sockets' and servers'
// events from the timer's tick. Waits inside calls with a time-out let the event loop
// run between rounds.
#include <windows.h>
#include <cstdint>
#include <vector>

#include "devices/sockets/poll_timer.h"
#include "devices/sockets/socket_rules.h"
#include "devices/sockets/winsock_calls.h"
#include "module/connection_point.h"
#include "module/object.h"
#include "module/ref.h"

namespace kz {

class CSocket;
class CSocketServer;

class CSocketManager : public ObjectBase,
                       public Dispatch<ISocketManager>,
                       public ErrorSupport<ISocketManager>,
                       public ConnectionPoints {
 public:
  static constexpr ModuleSlot kSlot = ModuleSlot::SocketManager;
  static constexpr InterfaceEntry<CSocketManager> kInterfaces[] = {
      {IID_IUnknown, as<CSocketManager, ISocketManager>},
      {IID_IDispatch, as<CSocketManager, ISocketManager>},
      {IID_ISocketManager, as<CSocketManager, ISocketManager>},
      {IID_ISupportErrorInfo, as<CSocketManager, ISupportErrorInfo>},
      {IID_IConnectionPointContainer, as<CSocketManager, IConnectionPointContainer>},
  };
  static constexpr long kPollPeriod = 200;
  // The longest single wait inside a call before the event loop gets a turn.
  static constexpr uint32_t kWaitSlice = 10;

  explicit CSocketManager(Module* module);
  ~CSocketManager() override;

  // For the sockets and servers, which hold the manager while they live.
  void joined(CSocket* socket) { sockets_.push_back(socket); }
  void left(CSocket* socket);
  void joined(CSocketServer* server) { servers_.push_back(server); }
  void left(CSocketServer* server);
  void queue_writeable(uintptr_t socket) { write_notices_.add(socket); }
  uint32_t now();
  // One round of waiting for socket (readable, or writable and failed when connecting)
  // of at most ms, then one turn of the event loop.
  void wait_turn(uintptr_t socket, bool for_write, uint32_t ms);
  // A new CSocket around an open socket; the socket is closed when that fails.
  HRESULT make_socket(UniqueSocket socket, bool stream, ISocket** result);
  // Runs the poll now (the timer does this every kPollPeriod ms).
  void poll();

  // ISocketManager
  STDMETHODIMP CreateSocketAddress(ISocketAddress** address) override;
  STDMETHODIMP Connect(ISocketAddress* addr, long timeout, ISocket** socket) override;
  STDMETHODIMP CreateSocketServer(ISocketServer** server) override;
  STDMETHODIMP NetToHostLong(long value, long* result) override;
  STDMETHODIMP HostToNetLong(long value, long* result) override;
  STDMETHODIMP NetToHostShort(short value, short* result) override;
  STDMETHODIMP HostToNetShort(short value, short* result) override;
  STDMETHODIMP GetHostNameByAddress(BSTR address, BSTR* hostName) override;
  STDMETHODIMP GetAddressByHostName(BSTR hostName, BSTR* address) override;

 private:
  static void on_tick(void* self) { static_cast<CSocketManager*>(self)->poll(); }
  HRESULT connect_stream(uintptr_t socket, uint32_t address, long port, long timeout);
  void state_changed(long state);

  bool session_ = false;
  bool polling_ = false;
  std::vector<CSocket*> sockets_;        // open sockets, not held
  std::vector<CSocketServer*> servers_;  // live servers, not held
  sockets::WriteNotices write_notices_;
  ConnectionPoint point_;
  PollTimer timer_;
  Ref<IEventManager> loop_;  // the shell's loop, for the turns between waits
};

}  // namespace kz
