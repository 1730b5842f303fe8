#pragma once
// Peers of the module's sockets on 127.0.0.1, written with plain blocking Winsock and
// run on their own threads: they know nothing of the module.
#include <winsock.h>
#include <windows.h>

#include <atomic>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace kztest {

// The Winsock session of the test program.
struct WinsockSession {
  WinsockSession();
  ~WinsockSession();
  bool ok = false;
};

// A TCP listener on an ephemeral loopback port whose one connection is served by a
// function on a thread of its own; the thread is joined when the peer goes.
class TcpPeer {
 public:
  explicit TcpPeer(std::function<void(SOCKET connection)> serve);
  ~TcpPeer();
  long port() const { return port_; }

 private:
  SOCKET listener_ = INVALID_SOCKET;
  long port_ = 0;
  std::thread thread_;
};

// Bounded blocking helpers for the peers (each gives up after a few seconds).
bool send_all(SOCKET s, const std::string& bytes);
std::string receive_some(SOCKET s, size_t most);
// Everything until the other side closes, or most bytes.
std::string receive_until_closed(SOCKET s, size_t most);
// A loopback TCP client connected to port (INVALID_SOCKET when it cannot connect).
SOCKET connect_client(long port);
// A UDP socket bound to an ephemeral loopback port.
SOCKET udp_socket(long* port);
// A port on 127.0.0.1 that nothing listens on (bound and closed again).
long free_port();

}  // namespace kztest
