#pragma once
// A socket address as the socket classes read and fill it.
#include <windows.h>
#include <cstdint>

#include "kzcore.h"

namespace kz {

// What an address says: its kind and whichever parts were set (a port of -1 is unset).
struct SocketEndpoint {
  bool datagram = false;
  bool has_address = false;
  uint32_t address = 0;  // host order
  long remote_port = -1;
  long local_port = -1;
};

struct ISocketAddressInternal : public IUnknown {
  virtual SocketEndpoint STDMETHODCALLTYPE endpoint() = 0;
  virtual void STDMETHODCALLTYPE set_endpoint(const SocketEndpoint& endpoint) = 0;
};

}  // namespace kz

__CRT_UUID_DECL(kz::ISocketAddressInternal, 0x5E2B7C11, 0x9A3D, 0x4F60, 0x8C, 0x21, 0x47, 0xD0, 0x3B, 0x96, 0xE5, 0x0A)
