/*
 * Turns automation text and port numbers into a SocketEndpoint and back. Both setters pass through
 * set_up, which builds a new endpoint beside the stored one and copies it over only when each part
 * has passed its check. The getters read the stored endpoint_, and socket_address_of leads from a
 * caller's interface pointer to the internal interface that hands the endpoint out whole.
 */
#include "devices/sockets/socket_address.h"

#include <string>

#include "devices/sockets/socket_rules.h"
#include "module/automation.h"

namespace kz {

namespace {

// The ASCII text of a BSTR, or nothing when it holds anything else.
bool ascii_of(BSTR text, std::string* out) {
  // A null BSTR counts as empty text and succeeds, which set_up then takes as "no address given".
  out->clear();
  const UINT length = text ? SysStringLen(text) : 0;
  for (UINT i = 0; i < length; ++i) {
    if (text[i] == 0 || text[i] > 0x7F) return false;
    out->push_back(static_cast<char>(text[i]));
  }
  return true;
}

}  // namespace

Ref<ISocketAddressInternal> socket_address_of(IUnknown* address) {
  Ref<ISocketAddressInternal> internal;
  if (address) address->QueryInterface(__uuidof(ISocketAddressInternal), internal.put_void());
  return internal;
}

STDMETHODIMP CSocketAddress::get_RemoteAddress(BSTR* value) {
  if (!value) return E_POINTER;
  *value = nullptr;
  const std::string text = endpoint_.has_address ? sockets::format_dotted(endpoint_.address) : std::string();
  *value = SysAllocStringLen(nullptr, static_cast<UINT>(text.size()));
  if (!*value) return E_OUTOFMEMORY;
  for (size_t i = 0; i < text.size(); ++i) (*value)[i] = static_cast<WCHAR>(text[i]);
  return S_OK;
}

STDMETHODIMP CSocketAddress::get_RemotePort(long* value) { return value_out(value, endpoint_.remote_port); }

STDMETHODIMP CSocketAddress::get_LocalPort(long* value) { return value_out(value, endpoint_.local_port); }

STDMETHODIMP CSocketAddress::get_IsDatagram(VARIANT_BOOL* value) { return bool_out(value, endpoint_.datagram); }

STDMETHODIMP CSocketAddress::SetStreamAddress(BSTR remoteAddress, long remotePort, long localPort) {
  return set_up(false, remoteAddress, remotePort, localPort);
}

STDMETHODIMP CSocketAddress::SetDatagramAddress(BSTR remoteAddress, long remotePort, long localPort) {
  return set_up(true, remoteAddress, remotePort, localPort);
}

HRESULT CSocketAddress::set_up(bool datagram, BSTR remoteAddress, long remotePort, long localPort) {
  // Checked whole before anything changes: a bad part leaves the address as it was.
  SocketEndpoint next;
  next.datagram = datagram;
  std::string text;
  if (!ascii_of(remoteAddress, &text)) return E_INVALIDARG;
  if (!text.empty()) {
    std::optional<uint32_t> parsed = sockets::parse_dotted(text);
    if (!parsed) return E_INVALIDARG;
    next.has_address = true;
    next.address = *parsed;
  }
  // -1 skips the range check because it marks an unset port; 0 and 65535 pass, -2 and 65536 do
  // not.
  if (remotePort != -1 && !sockets::valid_port(remotePort)) return E_INVALIDARG;
  if (localPort != -1 && !sockets::valid_port(localPort)) return E_INVALIDARG;
  next.remote_port = remotePort;
  next.local_port = localPort;
  endpoint_ = next;
  return S_OK;
}

}  // namespace kz
