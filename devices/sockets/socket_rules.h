#pragma once
// The rules of the socket classes that need no Windows header: how a system error
// becomes one of the socket errors and its result code, dotted IPv4 text both ways,
// the deadline of a call with a time-out, and the queue of writability notices.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace kz::sockets {

// SocketErrorsConstants.
enum SocketError : int32_t {
  kNetUnreachable = 3000,
  kNetDown = 3001,
  kHostDown = 3002,
  kNoMoreDescriptors = 3003,
  kNoDestinationAddress = 3004,
  kAlreadyConnected = 3005,
  kNotConnected = 3006,
  kConnectionRefused = 3007,
  kAddressInUse = 3008,
  kMessageSize = 3009,
  kHostNotFound = 3010,
  kWriteFailed = 3011,
  kReadFailed = 3012,
  kTimeout = 3013,
  kParameter = 3014,
  kOther = 3094,
};

// The result code of a socket error: 0x8004C676 for 3000 up to 0x8004C6D4 for 3094.
int32_t result_of(SocketError error);
// What a call returns when the peer reset or shut the connection (raised as SocketClosed).
constexpr int32_t kClosedResult = static_cast<int32_t>(0x8004C6D3);

// What a failing system call means for the application.
struct ErrorMeaning {
  bool closed;        // the connection is gone: SocketClosed, and kClosedResult
  SocketError error;  // otherwise: SocketError(error), and result_of(error)
  int32_t result() const { return closed ? kClosedResult : result_of(error); }
};
ErrorMeaning meaning_of_system_error(int system_error);

// Dotted IPv4 text: four decimal parts of 0 to 255, nothing else. The address is in
// host order (192.168.0.1 is 0xC0A80001).
std::optional<uint32_t> parse_dotted(const std::string& text);
std::string format_dotted(uint32_t address);

// The ports of an address: 0 to 65535.
constexpr bool valid_port(long port) { return port >= 0 && port <= 65535; }

// When a call that began at start (host milliseconds) with timeout ms must stop;
// -1 means never. The clock may wrap around.
class Deadline {
 public:
  Deadline(uint32_t start, int32_t timeout) : start_(start), timeout_(timeout) {}
  bool unlimited() const { return timeout_ < 0; }
  bool passed(uint32_t now) const { return !unlimited() && now - start_ >= static_cast<uint32_t>(timeout_); }
  // How long to wait at most now, no more than slice.
  uint32_t wait(uint32_t now, uint32_t slice) const;

 private:
  uint32_t start_;
  int32_t timeout_;
};

// The sockets to tell about writability at the next poll: each once, at most kLimit
// (further ones are dropped until the queue is emptied).
class WriteNotices {
 public:
  static constexpr size_t kLimit = 64;
  void add(uintptr_t socket);
  void remove(uintptr_t socket);
  // Hands the queue out and empties it.
  std::vector<uintptr_t> take();
  const std::vector<uintptr_t>& pending() const { return queue_; }

 private:
  std::vector<uintptr_t> queue_;
};

// The outcome of one poll for one open stream socket.
struct PollReport {
  bool closed = false;    // raise SocketClosed
  bool readable = false;  // raise SocketReadable
};

// What the poll reports for a socket that select found readable (or not), with the
// bytes waiting, given its flags; updates the flags. A closing and a first arrival are
// each reported once: the arrival again after the application has read.
struct SocketFlags {
  bool readable_reported = false;
  bool closed_reported = false;
};
PollReport poll_socket(SocketFlags& flags, bool readable, bool stream, unsigned long waiting);

}  // namespace kz::sockets
