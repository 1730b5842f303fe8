#pragma once
// CSocket: one non-blocking TCP or UDP socket of the socket manager. Reads and writes
// with a time-out go round by round, letting the event loop run between rounds; the
// manager's poll raises its events.
#include <windows.h>
#include <cstdint>

#include "devices/sockets/socket_address_internal.h"
#include "devices/sockets/socket_rules.h"
#include "devices/sockets/winsock_calls.h"
#include "module/connection_point.h"
#include "module/object.h"
#include "module/ref.h"

namespace kz {

class CSocketManager;

class CSocket : public ObjectBase, public Dispatch<ISocket>, public ErrorSupport<ISocket>, public ConnectionPoints {
 public:
  static constexpr ModuleSlot kSlot = ModuleSlot::None;
  static constexpr InterfaceEntry<CSocket> kInterfaces[] = {
      {IID_IUnknown, as<CSocket, ISocket>},
      {IID_IDispatch, as<CSocket, ISocket>},
      {IID_ISocket, as<CSocket, ISocket>},
      {IID_ISupportErrorInfo, as<CSocket, ISupportErrorInfo>},
      {IID_IConnectionPointContainer, as<CSocket, IConnectionPointContainer>},
  };
  // Takes over socket, which is open and non-blocking.
  CSocket(Module* module, CSocketManager* manager, UniqueSocket socket, bool stream);
  ~CSocket() override;

  uintptr_t handle() const { return socket_.get(); }
  bool open() const { return static_cast<bool>(socket_); }
  bool stream() const { return stream_; }
  sockets::SocketFlags& flags() { return flags_; }
  ISocket* automation() { return static_cast<ISocket*>(this); }
  void raise_readable();
  void raise_writeable();
  // SocketClosed, once for the socket's life.
  void raise_closed();
  // Reports a failed system call to the sinks and gives the call's result.
  HRESULT fail(int system_error);
  HRESULT fail(sockets::SocketError error);

  // ISocket
  STDMETHODIMP Write(long buffer, short length, long timeout, short* bytesWritten) override;
  STDMETHODIMP Read(long buffer, short length, long timeout, short* bytesRead) override;
  STDMETHODIMP Shutdown(VARIANT_BOOL shutdownReads, VARIANT_BOOL shutdownWrites) override;
  STDMETHODIMP ReadFrom(long buffer, short length, long timeout, ISocketAddress* fromAddr, short* bytesRead) override;
  STDMETHODIMP WriteTo(long buffer, short length, long timeout, ISocketAddress* writeAddr,
                       short* bytesWritten) override;
  STDMETHODIMP Close() override;

 private:
  HRESULT check_call(long buffer, short length, long timeout);
  HRESULT check_datagram_call(long buffer, short length, long timeout, ISocketAddress* address, short* count,
                              Ref<ISocketAddressInternal>* internal);

  Ref<CSocketManager> manager_;
  UniqueSocket socket_;
  bool stream_;
  sockets::SocketFlags flags_;
  ConnectionPoint point_;
};

}  // namespace kz
