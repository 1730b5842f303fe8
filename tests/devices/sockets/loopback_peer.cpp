/*
 * Gives socket tests a plain Winsock counterpart on 127.0.0.1. Sockets are bound to port 0, the
 * system picks a free port, and getsockname reads it back for the test to use. TcpPeer serves one
 * connection on its own thread, while the free functions send, receive and connect on whichever
 * thread calls them. Winsock must be started before any of this, which WinsockSession does for as
 * long as it lives.
 */
#include "tests/devices/sockets/loopback_peer.h"

namespace kztest {

namespace {

constexpr DWORD kPeerPatienceMs = 5000;

sockaddr_in loopback(long port) {
  sockaddr_in at{};
  at.sin_family = AF_INET;
  at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  at.sin_port = htons(static_cast<u_short>(port));
  return at;
}

long port_of(SOCKET s) {
  sockaddr_in at{};
  int size = sizeof at;
  getsockname(s, reinterpret_cast<sockaddr*>(&at), &size);
  return ntohs(at.sin_port);
}

// After 5 s without progress a blocking send or recv fails, which the helpers below turn into
// false or an empty string.
void patient(SOCKET s) {
  DWORD ms = kPeerPatienceMs;
  setsockopt(s, SOL_SOCKET, SO_RCVTIMEO, reinterpret_cast<const char*>(&ms), sizeof ms);
  setsockopt(s, SOL_SOCKET, SO_SNDTIMEO, reinterpret_cast<const char*>(&ms), sizeof ms);
}

}  // namespace

WinsockSession::WinsockSession() {
  WSADATA data;
  ok = WSAStartup(MAKEWORD(1, 1), &data) == 0;
}

WinsockSession::~WinsockSession() {
  // WSACleanup must be paired only with a WSAStartup that succeeded.
  if (ok) WSACleanup();
}

TcpPeer::TcpPeer(std::function<void(SOCKET)> serve) {
  listener_ = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in at = loopback(0);
  if (bind(listener_, reinterpret_cast<sockaddr*>(&at), sizeof at) != 0 || listen(listener_, 1) != 0) return;
  // The port is stored before the thread starts and the socket already listens, so a client may
  // connect as soon as the constructor returns. If binding fails, port_ stays 0 and no thread
  // exists.
  port_ = port_of(listener_);
  thread_ = std::thread([this, serve] {
    // Bounded: a test that never connects does not leave the thread waiting.
    fd_set ready;
    FD_ZERO(&ready);
    FD_SET(listener_, &ready);
    timeval wait{static_cast<long>(kPeerPatienceMs / 1000), 0};
    if (select(0, &ready, nullptr, nullptr, &wait) != 1) return;
    SOCKET connection = accept(listener_, nullptr, nullptr);
    if (connection == INVALID_SOCKET) return;
    patient(connection);
    serve(connection);
    closesocket(connection);
  });
}

TcpPeer::~TcpPeer() {
  // The thread uses listener_, so it must end before the socket is closed.
  if (thread_.joinable()) thread_.join();
  closesocket(listener_);
}

bool send_all(SOCKET s, const std::string& bytes) {
  size_t sent = 0;
  while (sent < bytes.size()) {
    int n = send(s, bytes.data() + sent, static_cast<int>(bytes.size() - sent), 0);
    if (n <= 0) return false;
    sent += static_cast<size_t>(n);
  }
  return true;
}

std::string receive_some(SOCKET s, size_t most) {
  std::string bytes(most, '\0');
  int n = recv(s, &bytes[0], static_cast<int>(most), 0);
  // An error and an orderly close both come out as an empty string.
  bytes.resize(n > 0 ? static_cast<size_t>(n) : 0);
  return bytes;
}

std::string receive_until_closed(SOCKET s, size_t most) {
  std::string all;
  while (all.size() < most) {
    std::string part = receive_some(s, most - all.size());
    if (part.empty()) break;
    all += part;
  }
  return all;
}

SOCKET connect_client(long port) {
  SOCKET s = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in at = loopback(port);
  if (connect(s, reinterpret_cast<sockaddr*>(&at), sizeof at) != 0) {
    closesocket(s);
    return INVALID_SOCKET;
  }
  patient(s);
  return s;
}

SOCKET udp_socket(long* port) {
  SOCKET s = socket(AF_INET, SOCK_DGRAM, 0);
  sockaddr_in at = loopback(0);
  bind(s, reinterpret_cast<sockaddr*>(&at), sizeof at);
  patient(s);
  *port = port_of(s);
  return s;
}

long free_port() {
  SOCKET s = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in at = loopback(0);
  bind(s, reinterpret_cast<sockaddr*>(&at), sizeof at);
  long port = port_of(s);
  closesocket(s);
  return port;
}

}  // namespace kztest
