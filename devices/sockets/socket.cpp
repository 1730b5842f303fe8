#include "devices/sockets/socket.h"

#include <algorithm>

#include "devices/sockets/socket_address.h"
#include "devices/sockets/socket_manager.h"
#include "devices/sockets/winsock_calls.h"

namespace kz {

using namespace sockets;

CSocket::CSocket(Module* module, CSocketManager* manager, UniqueSocket socket, bool stream)
    : ObjectBase(module),
      manager_(Ref<CSocketManager>::share(manager)),
      socket_(std::move(socket)),
      stream_(stream),
      point_(static_cast<IConnectionPointContainer*>(this), IID_ISocketEvents, DIID__ISocketEvents_dispatch) {
  publish({&point_});
  manager_->joined(this);
}

// Close() does nothing if the application has already closed the socket, so the manager is not
// told twice.
CSocket::~CSocket() { Close(); }

void CSocket::raise_readable() { point_.sinks().fire(KZ_EVENT(ISocketEvents, SocketReadable), automation()); }

void CSocket::raise_writeable() { point_.sinks().fire(KZ_EVENT(ISocketEvents, SocketWriteable), automation()); }

void CSocket::raise_closed() {
  // Set before the event fires, so a handler that calls back into the socket does not raise
  // SocketClosed again.
  flags_.closed_reported = true;
  point_.sinks().fire(KZ_EVENT(ISocketEvents, SocketClosed), automation());
}

// Handlers run inside this call, so callers store their output values before it.
HRESULT CSocket::fail(SocketError error) {
  point_.sinks().fire(KZ_EVENT(ISocketEvents, SocketError), automation(), static_cast<long>(error));
  return result_of(error);
}

// Errors that mean the connection is gone raise SocketClosed, at most once, in place of
// SocketError. The result is kClosedResult even when the event was raised earlier.
HRESULT CSocket::fail(int system_error) {
  const ErrorMeaning meaning = meaning_of_system_error(system_error);
  if (!meaning.closed) return fail(meaning.error);
  if (!flags_.closed_reported) raise_closed();
  return kClosedResult;
}

// Arguments are checked before the connection, so bad ones are reported on a closed socket too. A
// null buffer is accepted when length is 0, and -1 is the lowest timeout allowed.
HRESULT CSocket::check_call(long buffer, short length, long timeout) {
  if (length < 0 || timeout < -1) return E_INVALIDARG;
  if (length > 0 && !buffer) return E_POINTER;
  if (!open()) return result_of(kNotConnected);
  return S_OK;
}

// Clears the count before the other checks, so it is 0 after any later failure. An address object
// that socket_address_of does not recognise is refused with E_INVALIDARG.
HRESULT CSocket::check_datagram_call(long buffer, short length, long timeout, ISocketAddress* address, short* count,
                                     Ref<ISocketAddressInternal>* internal) {
  if (!count) return E_POINTER;
  *count = 0;
  if (!address) return E_POINTER;
  *internal = socket_address_of(address);
  if (!*internal) return E_INVALIDARG;
  return check_call(buffer, length, timeout);
}

STDMETHODIMP CSocket::Write(long buffer, short length, long timeout, short* bytesWritten) {
  if (!bytesWritten) return E_POINTER;
  *bytesWritten = 0;
  HRESULT hr = check_call(buffer, length, timeout);
  if (hr != S_OK) return hr;
  // A datagram socket is never connected to a peer: its datagrams go where WriteTo says.
  if (!stream_) return fail(kNoDestinationAddress);
  Ref<ISocket> keep = Ref<ISocket>::share(this);  // the waits run handlers
  const char* bytes = reinterpret_cast<const char*>(static_cast<INT_PTR>(buffer));
  const Deadline deadline(manager_->now(), static_cast<int32_t>(timeout));
  int sent = 0;
  while (sent < length) {
    int n = send(static_cast<SOCKET>(socket_.get()), bytes + sent, length - sent, 0);
    if (n == SOCKET_ERROR) {
      const int error = WSAGetLastError();
      if (error != WSAEWOULDBLOCK) {
        *bytesWritten = static_cast<short>(sent);
        return fail(error);
      }
      n = 0;
    }
    sent += n;
    const uint32_t at = manager_->now();
    if (sent == length || deadline.passed(at)) break;
    manager_->wait_turn(socket_.get(), true, deadline.wait(at, CSocketManager::kWaitSlice));
    if (!open()) break;  // closed by a handler while waiting
  }
  if (open()) manager_->queue_writeable(socket_.get());
  *bytesWritten = static_cast<short>(sent);
  return sent < length ? S_FALSE : S_OK;
}

STDMETHODIMP CSocket::Read(long buffer, short length, long timeout, short* bytesRead) {
  if (!bytesRead) return E_POINTER;
  *bytesRead = 0;
  HRESULT hr = check_call(buffer, length, timeout);
  if (hr != S_OK) return hr;
  Ref<ISocket> keep = Ref<ISocket>::share(this);
  char* bytes = reinterpret_cast<char*>(static_cast<INT_PTR>(buffer));
  const Deadline deadline(manager_->now(), static_cast<int32_t>(timeout));
  flags_.readable_reported = false;
  int got = 0;
  bool ended = false;
  while (got < length) {
    // Never more than is still wanted, whatever the peer sent. A stream's receive takes at
    // most what is waiting, so asking first would only add a call through the Wine server to
    // every round; a datagram socket asks, because an empty datagram also receives 0 bytes.
    int want = length - got;
    if (!stream_) {
      u_long waiting = 0;
      if (ioctlsocket(static_cast<SOCKET>(socket_.get()), FIONREAD, &waiting) != 0) return fail(WSAGetLastError());
      want = static_cast<int>(std::min<u_long>(waiting, static_cast<u_long>(want)));
    }
    if (want > 0) {
      const int n = recv(static_cast<SOCKET>(socket_.get()), bytes + got, want, 0);
      if (n > 0) {
        got += n;
        continue;
      }
      if (n == 0) {  // the peer closed its end
        ended = true;
        break;
      }
      const int error = WSAGetLastError();
      if (error != WSAEWOULDBLOCK) {
        *bytesRead = static_cast<short>(got);
        return fail(error);
      }
    }
    const uint32_t at = manager_->now();
    if (deadline.passed(at)) break;
    manager_->wait_turn(socket_.get(), false, deadline.wait(at, CSocketManager::kWaitSlice));
    if (!open()) break;
  }
  // Data that arrived during the call is news again for the next poll.
  flags_.readable_reported = false;
  *bytesRead = static_cast<short>(got);
  if (ended && got == 0 && length > 0) {
    if (!flags_.closed_reported) raise_closed();
    return kClosedResult;
  }
  return got < length ? S_FALSE : S_OK;
}

STDMETHODIMP CSocket::ReadFrom(long buffer, short length, long timeout, ISocketAddress* fromAddr, short* bytesRead) {
  Ref<ISocketAddressInternal> from;
  HRESULT hr = check_datagram_call(buffer, length, timeout, fromAddr, bytesRead, &from);
  if (hr != S_OK) return hr;
  Ref<ISocket> keep = Ref<ISocket>::share(this);
  char* bytes = reinterpret_cast<char*>(static_cast<INT_PTR>(buffer));
  const Deadline deadline(manager_->now(), static_cast<int32_t>(timeout));
  flags_.readable_reported = false;
  for (;;) {
    if (wait_for_socket(socket_.get(), false, 0)) {
      sockaddr_in sender{};
      int size = sizeof sender;
      const int n =
          recvfrom(static_cast<SOCKET>(socket_.get()), bytes, length, 0, reinterpret_cast<sockaddr*>(&sender), &size);
      if (n != SOCKET_ERROR) {
        SocketEndpoint at = from->endpoint();
        at.datagram = true;
        at.has_address = true;
        at.address = ntohl(sender.sin_addr.s_addr);
        at.remote_port = ntohs(sender.sin_port);
        from->set_endpoint(at);
        flags_.readable_reported = false;
        *bytesRead = static_cast<short>(n);
        return n < length ? S_FALSE : S_OK;
      }
      const int error = WSAGetLastError();
      if (error != WSAEWOULDBLOCK) return fail(error);
    }
    const uint32_t at = manager_->now();
    if (deadline.passed(at)) break;
    manager_->wait_turn(socket_.get(), false, deadline.wait(at, CSocketManager::kWaitSlice));
    if (!open()) break;
  }
  flags_.readable_reported = false;
  return length > 0 ? S_FALSE : S_OK;
}

STDMETHODIMP CSocket::WriteTo(long buffer, short length, long timeout, ISocketAddress* writeAddr, short* bytesWritten) {
  Ref<ISocketAddressInternal> to;
  HRESULT hr = check_datagram_call(buffer, length, timeout, writeAddr, bytesWritten, &to);
  if (hr != S_OK) return hr;
  const SocketEndpoint at = to->endpoint();
  if (!at.has_address || at.remote_port == -1) return fail(kNoDestinationAddress);
  Ref<ISocket> keep = Ref<ISocket>::share(this);
  const char* bytes = reinterpret_cast<const char*>(static_cast<INT_PTR>(buffer));
  sockaddr_in peer = inet_address(at.address, at.remote_port);
  const Deadline deadline(manager_->now(), static_cast<int32_t>(timeout));
  for (;;) {
    const int n =
        sendto(static_cast<SOCKET>(socket_.get()), bytes, length, 0, reinterpret_cast<sockaddr*>(&peer), sizeof peer);
    if (n != SOCKET_ERROR) {
      manager_->queue_writeable(socket_.get());
      *bytesWritten = static_cast<short>(n);
      return n < length ? S_FALSE : S_OK;
    }
    const int error = WSAGetLastError();
    if (error != WSAEWOULDBLOCK) return fail(error);
    const uint32_t now = manager_->now();
    if (deadline.passed(now)) break;
    manager_->wait_turn(socket_.get(), true, deadline.wait(now, CSocketManager::kWaitSlice));
    if (!open()) break;
  }
  return length > 0 ? S_FALSE : S_OK;
}

STDMETHODIMP CSocket::Shutdown(VARIANT_BOOL shutdownReads, VARIANT_BOOL shutdownWrites) {
  if (!shutdownReads && !shutdownWrites) return S_OK;
  if (!open()) return result_of(kNotConnected);
  const int how = shutdownReads && shutdownWrites ? 2 : shutdownReads ? 0 : 1;
  if (shutdown(static_cast<SOCKET>(socket_.get()), how) != 0) return fail(WSAGetLastError());
  return S_OK;
}

STDMETHODIMP CSocket::Close() {
  if (!open()) return S_FALSE;
  manager_->left(this);
  socket_.reset();
  return S_OK;
}

}  // namespace kz
