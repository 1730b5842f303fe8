/*
 * Keeps one SocketEndpoint and offers it from two sides. Automation callers fill it with one of
 * the two setters and read it by property, while socket code takes or replaces it whole through
 * ISocketAddressInternal. Both sides work on the same endpoint_, so a change made on one shows at
 * once on the other.
 */
#pragma once
// CSocketAddress: an IPv4 address with the peer's port and a local port, set up as a
// stream or a datagram address.
#include <windows.h>

#include "devices/sockets/socket_address_internal.h"
#include "module/object.h"
#include "module/ref.h"

namespace kz {

class CSocketAddress : public ISocketAddressInternal,
                       public ObjectBase,
                       public Dispatch<ISocketAddress_InetDatagram>,
                       public ErrorSupport<ISocketAddress_InetDatagram>,
                       public ClassInformation<CSocketAddress, ISocketAddressInternal> {
 public:
  static constexpr ModuleSlot kSlot = ModuleSlot::None;
  // The stream and datagram interfaces are both answered whatever kind was set up, so a successful
  // query says nothing of the kind; that is in endpoint_.datagram.
  static constexpr InterfaceEntry<CSocketAddress> kInterfaces[] = {
      {IID_IUnknown, as<CSocketAddress, ISocketAddressInternal>},
      {__uuidof(ISocketAddressInternal), as<CSocketAddress, ISocketAddressInternal>},
      {IID_IDispatch, as<CSocketAddress, ISocketAddress_InetDatagram>},
      {IID_ISocketAddress, as<CSocketAddress, ISocketAddress_InetDatagram>},
      {IID_ISocketAddress_InetStream, as<CSocketAddress, ISocketAddress_InetDatagram>},
      {IID_ISocketAddress_InetDatagram, as<CSocketAddress, ISocketAddress_InetDatagram>},
      {IID_ISupportErrorInfo, as<CSocketAddress, ISupportErrorInfo>},
      {IID_IClassInformation, as<CSocketAddress, IClassInformation>},
  };
  explicit CSocketAddress(Module* module) : ObjectBase(module) {}

  // ISocketAddressInternal
  SocketEndpoint STDMETHODCALLTYPE endpoint() override { return endpoint_; }
  // Stores the endpoint without the checks of set_up, so the caller must pass ports that are -1 or
  // in range.
  void STDMETHODCALLTYPE set_endpoint(const SocketEndpoint& endpoint) override { endpoint_ = endpoint; }

  // ISocketAddress
  STDMETHODIMP get_RemoteAddress(BSTR* value) override;
  STDMETHODIMP get_RemotePort(long* value) override;
  STDMETHODIMP get_LocalPort(long* value) override;
  STDMETHODIMP get_IsDatagram(VARIANT_BOOL* value) override;
  // ISocketAddress_InetStream, ISocketAddress_InetDatagram
  STDMETHODIMP SetStreamAddress(BSTR remoteAddress, long remotePort, long localPort) override;
  STDMETHODIMP SetDatagramAddress(BSTR remoteAddress, long remotePort, long localPort) override;

 private:
  HRESULT set_up(bool datagram, BSTR remoteAddress, long remotePort, long localPort);
  // Starts as a stream address with no IP address and both ports at -1.
  SocketEndpoint endpoint_;
};

// The address behind an automation pointer (null: not an address of this module).
Ref<ISocketAddressInternal> socket_address_of(IUnknown* address);

}  // namespace kz
