#include "devices/sockets/socket_manager.h"

#include <algorithm>

#include "devices/sockets/socket.h"
#include "devices/sockets/socket_address.h"
#include "devices/sockets/socket_server.h"
#include "devices/sockets/winsock_calls.h"
#include "module/automation.h"
#include "module/code_page_text.h"

namespace kz {

using namespace sockets;

// Text with an embedded zero is refused because the result is later used as a C string: "a", zero,
// "b" would otherwise be looked up as "a". A null BSTR has length 0 and goes on as empty text.
bool narrow_name(BSTR text, std::string* out) {
  out->clear();
  const size_t length = text ? SysStringLen(text) : 0;
  if (std::find(text, text + length, L'\0') != text + length) return false;
  return ansi_of_wide(text, length, *out) == TextConversion::Done;
}

BSTR wide_name(const char* text) {
  std::wstring wide;
  if (wide_of_ansi(text, strlen(text), wide) != TextConversion::Done) return nullptr;
  return SysAllocStringLen(wide.data(), static_cast<UINT>(wide.size()));
}

CSocketManager::CSocketManager(Module* module)
    : ObjectBase(module),
      point_(static_cast<IConnectionPointContainer*>(this), IID_ISocketManagerEvents,
             DIID__ISocketManagerEvents_dispatch) {
  publish({&point_});
  WSADATA data;
  // A failed start does not stop construction; session_ stays false, poll returns at once, and
  // WSACleanup is skipped at the end so that the calls stay paired.
  session_ = WSAStartup(MAKEWORD(1, 1), &data) == 0;
  // Started last, since a tick calls poll on this object and needs the members above to be ready.
  timer_.start(module, kPollPeriod, on_tick, this);
}

CSocketManager::~CSocketManager() {
  // Stopped before the Winsock session ends, so no tick can poll a manager that is being torn
  // down.
  timer_.stop();
  if (session_) WSACleanup();
}

// Must be called while the socket still has its handle: the queued write notice is found by that
// value, and a leftover one could be matched to a later socket given the same handle.
void CSocketManager::left(CSocket* socket) {
  sockets_.erase(std::remove(sockets_.begin(), sockets_.end(), socket), sockets_.end());
  write_notices_.remove(socket->handle());
}

void CSocketManager::left(CSocketServer* server) {
  servers_.erase(std::remove(servers_.begin(), servers_.end(), server), servers_.end());
}

// The counter may wrap; Deadline copes by unsigned subtraction, so a start of 0xFFFFFFF0 and a now
// of 0x10 make 32 ms.
uint32_t CSocketManager::now() { return module()->host()->Milliseconds(); }

void CSocketManager::wait_turn(uintptr_t socket, bool for_write, uint32_t ms) {
  if (ms > 0) wait_for_socket(socket, for_write, ms);
  // The event manager is made on the first wait and kept. If that fails, loop_ stays null, the
  // turn is skipped, and the next wait tries again.
  if (!loop_) module()->create_object(CLSID_CShell, IID_IEventManager, loop_.put_void());
  // The caller's object is held by the caller: a handler run here may release everything else.
  if (Ref<IEventManager> loop = loop_) loop->Iterate(0);
}

// The socket stays the caller's until the object that takes it over is made.
HRESULT CSocketManager::make_socket(UniqueSocket socket, bool stream, ISocket** result) {
  return create_object<CSocket>(module(), nullptr, IID_ISocket, reinterpret_cast<void**>(result), this,
                                std::move(socket), stream);
}

void CSocketManager::state_changed(long state) {
  point_.sinks().fire(KZ_EVENT(ISocketManagerEvents, ConnectionStateChanged), state);
}

// ---- Poll -------------------------------------------------------------------------------

void CSocketManager::poll() {
  if (polling_ || !session_) return;
  polling_ = true;
  // Handlers may close, release or make sockets and servers: what is reported is held,
  // and each step looks again at whether its object is still open.
  Ref<ISocketManager> keep = Ref<ISocketManager>::share(this);
  std::vector<Ref<ISocketServer>> servers;
  std::vector<std::pair<CSocketServer*, std::pair<long, uintptr_t>>> listening;
  SocketSet readable, writable;
  for (CSocketServer* server : servers_) {
    servers.push_back(Ref<ISocketServer>::share(server));
    for (const auto& listener : server->listeners()) {
      listening.push_back({server, {listener.first, listener.second.get()}});
      readable.add(listener.second.get());
    }
  }
  std::vector<Ref<ISocket>> sockets;
  for (CSocket* socket : sockets_) {
    sockets.push_back(Ref<ISocket>::share(socket));
    readable.add(socket->handle());
  }
  std::vector<uintptr_t> notices = write_notices_.take();
  for (uintptr_t socket : notices) writable.add(socket);
  if (!readable.empty() || !writable.empty()) {
    timeval no_wait{0, 0};
    if (select(0, readable.get(), writable.get(), nullptr, &no_wait) == SOCKET_ERROR) {
      polling_ = false;
      return;
    }
  }
  readable.settle();
  writable.settle();

  // 1. Pending connections.
  for (auto& [server, listener] : listening) {
    if (readable.has(listener.second)) server->accept_pending(listener.first, listener.second);
  }
  // 2. Closings, then 3. arrivals.
  std::vector<PollReport> reports(sockets.size());
  for (size_t i = 0; i < sockets.size(); ++i) {
    auto* socket = static_cast<CSocket*>(sockets[i].get());
    if (!socket->open()) continue;
    const bool ready = readable.has(socket->handle());
    u_long waiting = 0;
    if (ready && ioctlsocket(static_cast<SOCKET>(socket->handle()), FIONREAD, &waiting) != 0) continue;
    reports[i] = poll_socket(socket->flags(), ready, socket->stream(), waiting);
  }
  for (size_t i = 0; i < sockets.size(); ++i) {
    auto* socket = static_cast<CSocket*>(sockets[i].get());
    if (reports[i].closed && socket->open()) socket->raise_closed();
  }
  for (size_t i = 0; i < sockets.size(); ++i) {
    auto* socket = static_cast<CSocket*>(sockets[i].get());
    if (reports[i].readable && socket->open()) socket->raise_readable();
  }
  // 4. Writability after writes.
  for (uintptr_t handle : notices) {
    if (!writable.has(handle)) continue;
    for (const Ref<ISocket>& held : sockets) {
      auto* socket = static_cast<CSocket*>(held.get());
      if (socket->open() && socket->handle() == handle) socket->raise_writeable();
    }
  }
  polling_ = false;
}

// ---- ISocketManager ---------------------------------------------------------------------

STDMETHODIMP CSocketManager::CreateSocketAddress(ISocketAddress** address) {
  return create_object<CSocketAddress>(module(), nullptr, IID_ISocketAddress, reinterpret_cast<void**>(address));
}

STDMETHODIMP CSocketManager::CreateSocketServer(ISocketServer** server) {
  return create_object<CSocketServer>(module(), nullptr, IID_ISocketServer, reinterpret_cast<void**>(server), this);
}

STDMETHODIMP CSocketManager::Connect(ISocketAddress* addr, long timeout, ISocket** socket) {
  if (!socket) return E_POINTER;
  *socket = nullptr;
  if (!addr) return E_POINTER;
  Ref<ISocketAddressInternal> address = socket_address_of(addr);
  if (!address || timeout < -1) return E_INVALIDARG;
  if (!session_) return result_of(kNetUnreachable);
  const SocketEndpoint at = address->endpoint();
  const bool stream = !at.datagram;
  const bool has_port = at.remote_port != -1;
  if (stream && at.has_address != has_port) return result_of(kNoDestinationAddress);

  UniqueSocket made(::socket(AF_INET, stream ? SOCK_STREAM : SOCK_DGRAM, 0));
  if (!made) return meaning_of_system_error(WSAGetLastError()).result();
  const SOCKET s = made.get();
  HRESULT hr = S_OK;
  if (!set_non_blocking(s)) hr = meaning_of_system_error(WSAGetLastError()).result();
  if (SUCCEEDED(hr) && at.local_port != -1) {
    sockaddr_in local = inet_address(INADDR_ANY, at.local_port);
    if (bind(s, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0)
      hr = meaning_of_system_error(WSAGetLastError()).result();
  }
  if (SUCCEEDED(hr) && stream && at.has_address) {
    Ref<ISocketManager> keep = Ref<ISocketManager>::share(this);  // the waits run handlers
    state_changed(KZ_SOCKET_STARTING_CONNECT);
    hr = connect_stream(s, at.address, at.remote_port, timeout);
    state_changed(KZ_SOCKET_FINISHED_CONNECT);
  }
  if (FAILED(hr)) return hr;
  return make_socket(std::move(made), stream, socket);
}

HRESULT CSocketManager::connect_stream(uintptr_t socket, uint32_t address, long port, long timeout) {
  const SOCKET s = static_cast<SOCKET>(socket);
  sockaddr_in peer = inet_address(address, port);
  if (connect(s, reinterpret_cast<sockaddr*>(&peer), sizeof peer) == 0) return S_OK;
  int error = WSAGetLastError();
  // On a non-blocking socket these two codes mean the connection is under way; any other is final.
  if (error != WSAEWOULDBLOCK && error != WSAEINPROGRESS) return meaning_of_system_error(error).result();
  const Deadline deadline(now(), static_cast<int32_t>(timeout));
  for (;;) {
    // select overwrites its sets, so they are built afresh each round.
    SocketSet done, failed;
    done.add(socket);
    failed.add(socket);
    timeval no_wait{0, 0};
    if (select(0, nullptr, done.get(), failed.get(), &no_wait) == SOCKET_ERROR) {
      return meaning_of_system_error(WSAGetLastError()).result();
    }
    done.settle();
    failed.settle();
    // Winsock reports a failed non-blocking connect in the exception set; the cause is then read
    // from SO_ERROR, with "refused" standing in when that gives 0.
    if (failed.has(socket)) {
      int failure = 0;
      int size = sizeof failure;
      getsockopt(s, SOL_SOCKET, SO_ERROR, reinterpret_cast<char*>(&failure), &size);
      return meaning_of_system_error(failure ? failure : WSAECONNREFUSED).result();
    }
    if (done.has(socket)) return S_OK;
    const uint32_t at = now();
    // Checked after the socket, so a connection finished in the last slice still counts, and a
    // time-out of 0 gets one look.
    if (deadline.passed(at)) return result_of(kTimeout);
    // With a time-out of 25 and slices of 10, the waits are 10, 10 and 5 ms if the handlers take
    // no time.
    wait_turn(socket, true, deadline.wait(at, kWaitSlice));
  }
}

STDMETHODIMP CSocketManager::NetToHostLong(long value, long* result) {
  return value_out(result, static_cast<long>(ntohl(static_cast<u_long>(value))));
}

STDMETHODIMP CSocketManager::HostToNetLong(long value, long* result) {
  return value_out(result, static_cast<long>(htonl(static_cast<u_long>(value))));
}

STDMETHODIMP CSocketManager::NetToHostShort(short value, short* result) {
  return value_out(result, static_cast<short>(ntohs(static_cast<u_short>(value))));
}

STDMETHODIMP CSocketManager::HostToNetShort(short value, short* result) {
  // Only the bit pattern matters, so results can be negative: 8080 is 0x1F90, swapped 0x901F,
  // which as a short is -28641.
  return value_out(result, static_cast<short>(htons(static_cast<u_short>(value))));
}

STDMETHODIMP CSocketManager::GetHostNameByAddress(BSTR address, BSTR* hostName) {
  if (!hostName) return E_POINTER;
  *hostName = nullptr;
  std::string text;
  if (!narrow_name(address, &text)) return result_of(kParameter);
  std::optional<uint32_t> parsed = parse_dotted(text);
  if (!parsed) return result_of(kParameter);
  if (!session_) return result_of(kNetUnreachable);
  // parse_dotted gives host order, while Winsock expects network order in s_addr.
  in_addr at;
  at.s_addr = htonl(*parsed);
  hostent* host = gethostbyaddr(reinterpret_cast<const char*>(&at), sizeof at, AF_INET);
  if (!host || !host->h_name) return meaning_of_system_error(WSAGetLastError()).result();
  *hostName = wide_name(host->h_name);
  return *hostName ? S_OK : E_OUTOFMEMORY;
}

STDMETHODIMP CSocketManager::GetAddressByHostName(BSTR hostName, BSTR* address) {
  if (!address) return E_POINTER;
  *address = nullptr;
  std::string name;
  if (!narrow_name(hostName, &name) || name.size() > 255) return result_of(kParameter);
  if (!session_) return result_of(kNetUnreachable);
  // An empty name asks for this machine's own address. The buffer is zeroed and its last byte kept
  // out of the call, so the name is terminated.
  if (name.empty()) {
    char own[256] = {};
    if (gethostname(own, sizeof own - 1) != 0) return meaning_of_system_error(WSAGetLastError()).result();
    name = own;
  }
  hostent* host = gethostbyname(name.c_str());
  if (!host) return meaning_of_system_error(WSAGetLastError()).result();
  // Only the first address is used, and its length must be 4 for the copy into in_addr below.
  if (host->h_addrtype != AF_INET || host->h_length != 4 || !host->h_addr_list || !host->h_addr_list[0]) {
    return result_of(kHostNotFound);
  }
  in_addr first;
  memcpy(&first, host->h_addr_list[0], sizeof first);
  *address = wide_name(format_dotted(ntohl(first.s_addr)).c_str());
  return *address ? S_OK : E_OUTOFMEMORY;
}

}  // namespace kz
