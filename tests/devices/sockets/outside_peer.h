#pragma once
// A peer of the module's sockets that the test did not write: a native process of
// tests/devices/sockets/outside_peer.py (Python's socketserver and socket modules) on
// 127.0.0.1, started through Wine's launching of Unix programs.
#include <winsock.h>
#include <windows.h>

#include <string>

namespace kztest {

class OutsidePeer {
 public:
  // mode and argument as outside_peer.py takes them. Waits a few seconds at most for the
  // peer to say it is ready.
  explicit OutsidePeer(const std::string& mode, const std::string& argument = std::string());
  // Ends the peer and waits (bounded) until its process has gone.
  ~OutsidePeer();
  OutsidePeer(const OutsidePeer&) = delete;
  OutsidePeer& operator=(const OutsidePeer&) = delete;

  // Empty when the peer is ready, else why it is not.
  const std::string& problem() const { return problem_; }
  // The port the peer serves on 127.0.0.1 (0 for a client).
  long port() const { return port_; }
  // The next line the peer reports, or "" when none comes within ms.
  std::string next_line(DWORD ms);

  // The machine's Python as the build found it (a Unix path), empty when it has none.
  static std::string python();

 private:
  SOCKET control_ = INVALID_SOCKET;  // its end tells the peer to go, and the peer's the test that it went
  long port_ = 0;
  std::string pending_;  // reported bytes not yet taken as lines
  std::string problem_;
};

}  // namespace kztest
