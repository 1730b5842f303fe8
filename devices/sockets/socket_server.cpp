#include "devices/sockets/socket_server.h"

#include <algorithm>

#include "devices/sockets/socket.h"
#include "devices/sockets/socket_manager.h"
#include "devices/sockets/winsock_calls.h"
#include "module/unique.h"

namespace kz {

using namespace sockets;

CSocketServer::CSocketServer(Module* module, CSocketManager* manager)
    : ObjectBase(module),
      manager_(Ref<CSocketManager>::share(manager)),
      point_(static_cast<IConnectionPointContainer*>(this), IID_ISocketServerEvents,
             DIID__ISocketServerEvents_dispatch) {
  publish({&point_});
  manager_->joined(this);
}

CSocketServer::~CSocketServer() { manager_->left(this); }

// Tells the sinks first, then gives the caller the matching HRESULT. A meaning marked closed is
// reported as kOther.
HRESULT CSocketServer::fail(int system_error) {
  const ErrorMeaning meaning = meaning_of_system_error(system_error);
  const SocketError error = meaning.closed ? kOther : meaning.error;
  point_.sinks().fire(KZ_EVENT(ISocketServerEvents, SocketError), static_cast<ISocketServer*>(this),
                      static_cast<long>(error));
  return result_of(error);
}

bool CSocketServer::listening(long port, uintptr_t listener) const {
  return std::any_of(listeners_.begin(), listeners_.end(),
                     [&](const auto& l) { return l.first == port && l.second.get() == listener; });
}

STDMETHODIMP CSocketServer::IncludePort(long port, VARIANT_BOOL shouldInclude) {
  if (port < 1 || !valid_port(port)) return E_INVALIDARG;
  auto it = std::find_if(listeners_.begin(), listeners_.end(), [&](const auto& l) { return l.first == port; });
  if (!shouldInclude) {
    if (it == listeners_.end()) return S_FALSE;
    listeners_.erase(it);  // and the socket closed
    return S_OK;
  }
  if (it != listeners_.end()) return S_FALSE;
  UniqueSocket made(socket(AF_INET, SOCK_STREAM, 0));
  if (!made) return fail(WSAGetLastError());
  const SOCKET s = made.get();
  sockaddr_in any = inet_address(INADDR_ANY, port);
  if (!set_non_blocking(s) || bind(s, reinterpret_cast<sockaddr*>(&any), sizeof any) != 0 ||
      listen(s, kListenBacklog) != 0) {
    const int error = WSAGetLastError();
    made.reset();
    return fail(error);
  }
  listeners_.emplace_back(port, std::move(made));
  return S_OK;
}

void CSocketServer::accept_pending(long port, uintptr_t listener) {
  Ref<ISocketServer> keep = Ref<ISocketServer>::share(this);
  // A handler may stop listening on this port: look again before every accept.
  for (int i = 0; i < kAcceptsPerPoll && listening(port, listener); ++i) {
    sockaddr_in peer{};
    int size = sizeof peer;
    UniqueSocket s(accept(static_cast<SOCKET>(listener), reinterpret_cast<sockaddr*>(&peer), &size));
    if (!s) {
      const int error = WSAGetLastError();
      // A connection that the peer gave up before it was taken is no failure of the server.
      if (error != WSAEWOULDBLOCK && error != WSAECONNRESET) fail(error);
      return;
    }
    UniqueBstr requester(wide_name(format_dotted(ntohl(peer.sin_addr.s_addr)).c_str()));
    if (!requester || !set_non_blocking(s.get())) continue;
    VARIANT_BOOL accepted = VARIANT_TRUE;
    ISocketServer* self = static_cast<ISocketServer*>(this);
    point_.sinks().fire(KZ_EVENT(ISocketServerEvents, CanAcceptConnection), self, port, requester.get(), &accepted);
    if (accepted) {
      Ref<ISocket> socket;
      if (SUCCEEDED(manager_->make_socket(std::move(s), true, socket.put()))) {
        point_.sinks().fire(KZ_EVENT(ISocketServerEvents, NewConnection), self, port, requester.get(), socket.get());
      }
    }
  }
}

}  // namespace kz
