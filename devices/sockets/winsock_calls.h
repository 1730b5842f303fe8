#pragma once
// Winsock 1.1 for the socket classes, and socket sets of any size for select.
#include <winsock.h>
#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "module/unique.h"

namespace kz {

namespace unique_traits {
struct Socket {
  using Type = uintptr_t;
  static Type none() { return INVALID_SOCKET; }
  static void free(uintptr_t socket) { closesocket(static_cast<SOCKET>(socket)); }
};
}  // namespace unique_traits
using UniqueSocket = Unique<unique_traits::Socket>;

// An fd_set of as many sockets as are added: Winsock reads the count and the array
// that follows, whatever FD_SETSIZE says.
class SocketSet {
 public:
  SocketSet() : words_(1, 0) {}
  void add(uintptr_t socket) {
    words_.push_back(static_cast<SOCKET>(socket));
    words_[0] = static_cast<SOCKET>(words_.size() - 1);
  }
  bool empty() const { return words_[0] == 0; }
  fd_set* get() { return empty() ? nullptr : reinterpret_cast<fd_set*>(words_.data()); }
  // After select: the ready sockets, sorted for look-ups.
  void settle() {
    words_.resize(1 + std::min<size_t>(words_[0], words_.size() - 1));
    std::sort(words_.begin() + 1, words_.end());
  }
  bool has(uintptr_t socket) const {
    return std::binary_search(words_.begin() + 1, words_.end(), static_cast<SOCKET>(socket));
  }

 private:
  static_assert(sizeof(u_int) == sizeof(SOCKET), "an fd_set is a count and an array of the same width");
  std::vector<SOCKET> words_;
};

// Waits up to ms for one socket; true when it is ready (readable, or for_write: writable
// or failed as a connection).
inline bool wait_for_socket(uintptr_t socket, bool for_write, uint32_t ms) {
  SocketSet ready, failed;
  ready.add(socket);
  if (for_write) failed.add(socket);
  timeval wait{static_cast<long>(ms / 1000), static_cast<long>((ms % 1000) * 1000)};
  int n = for_write ? select(0, nullptr, ready.get(), failed.get(), &wait)
                    : select(0, ready.get(), nullptr, nullptr, &wait);
  return n > 0;
}

inline bool set_non_blocking(SOCKET socket) {
  u_long on = 1;
  return ioctlsocket(socket, FIONBIO, &on) == 0;
}

inline sockaddr_in inet_address(uint32_t address, long port) {
  sockaddr_in at{};
  at.sin_family = AF_INET;
  at.sin_addr.s_addr = htonl(address);
  at.sin_port = htons(static_cast<u_short>(port));
  return at;
}

// An application's text as 8-bit text for the system's name calls; false when it holds
// a zero or something the code page cannot say exactly.
bool narrow_name(BSTR text, std::string* out);
BSTR wide_name(const char* text);

}  // namespace kz
