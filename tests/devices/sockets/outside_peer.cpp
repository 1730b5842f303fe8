#include "tests/devices/sockets/outside_peer.h"

#include <gtest/gtest.h>

namespace kztest {

namespace {

constexpr DWORD kStartMs = 10000;  // Python's start on a loaded machine
constexpr DWORD kGoneMs = 5000;

std::string environment(const char* name) {
  char value[MAX_PATH] = {};
  const DWORD n = GetEnvironmentVariableA(name, value, MAX_PATH);
  return n > 0 && n < MAX_PATH ? std::string(value, n) : std::string();
}

bool readable_within(SOCKET s, DWORD ms) {
  fd_set ready;
  FD_ZERO(&ready);
  FD_SET(s, &ready);
  timeval wait{static_cast<long>(ms / 1000), static_cast<long>(ms % 1000) * 1000};
  return select(0, &ready, nullptr, nullptr, &wait) == 1;
}

// A Unix path as a Windows program names it: on drive Z.
std::string on_drive_z(std::string path) {
  for (char& c : path) {
    if (c == '/') c = '\\';
  }
  return "Z:" + path;
}

}  // namespace

std::string OutsidePeer::python() { return environment("KZ_PYTHON3"); }

OutsidePeer::OutsidePeer(const std::string& mode, const std::string& argument) {
  const std::string source = environment("KZ_SOURCE_DIR");
  if (python().empty() || source.empty()) {
    problem_ = "KZ_PYTHON3 or KZ_SOURCE_DIR is not set";
    return;
  }
  SOCKET listener = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in at{};
  at.sin_family = AF_INET;
  at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  int size = sizeof at;
  if (bind(listener, reinterpret_cast<sockaddr*>(&at), sizeof at) != 0 || listen(listener, 1) != 0 ||
      getsockname(listener, reinterpret_cast<sockaddr*>(&at), &size) != 0) {
    problem_ = "no control port";
    closesocket(listener);
    return;
  }
  // The script is given to Python by its Unix path: Python does not read drive letters.
  std::string command = "\"" + on_drive_z(python()) + "\" \"" + source + "/tests/devices/sockets/outside_peer.py\" " +
                        std::to_string(ntohs(at.sin_port)) + " " + mode;
  if (!argument.empty()) command += " " + argument;
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  if (!CreateProcessA(nullptr, &command[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process)) {
    problem_ = "could not start " + command;
    closesocket(listener);
    return;
  }
  // Wine hands back no process for a Unix program, and leaves the rest of the answer
  // unset: its thread "handle" can be one of the test's own handles, so nothing in it is
  // closed. The control connection stands for the process.
  if (readable_within(listener, kStartMs)) control_ = accept(listener, nullptr, nullptr);
  closesocket(listener);
  if (control_ == INVALID_SOCKET) {
    problem_ = "no call from " + command + " (Winsock error " + std::to_string(WSAGetLastError()) + ")";
    return;
  }
  const std::string ready = next_line(kStartMs);
  if (ready.compare(0, 6, "ready ") != 0) {
    problem_ = "the peer said \"" + ready + "\" for " + command;
    return;
  }
  port_ = std::stol(ready.substr(6));
}

OutsidePeer::~OutsidePeer() {
  if (control_ == INVALID_SOCKET) return;
  shutdown(control_, 1);  // sending ended: the peer's cue to go
  // The peer's end closes when its process ends.
  bool gone = false;
  const DWORD start = GetTickCount();
  while (!gone && GetTickCount() - start < kGoneMs) {
    char buffer[256];
    if (readable_within(control_, 100)) gone = recv(control_, buffer, sizeof buffer, 0) <= 0;
  }
  closesocket(control_);
  EXPECT_TRUE(gone) << "the outside peer did not end";
}

std::string OutsidePeer::next_line(DWORD ms) {
  const DWORD start = GetTickCount();
  for (;;) {
    const size_t end = pending_.find('\n');
    if (end != std::string::npos) {
      std::string line = pending_.substr(0, end);
      pending_.erase(0, end + 1);
      return line;
    }
    const DWORD spent = GetTickCount() - start;
    if (control_ == INVALID_SOCKET || spent >= ms || !readable_within(control_, ms - spent)) return std::string();
    char buffer[256];
    const int n = recv(control_, buffer, sizeof buffer, 0);
    if (n <= 0) return std::string();  // the peer went
    pending_.append(buffer, static_cast<size_t>(n));
  }
}

}  // namespace kztest
