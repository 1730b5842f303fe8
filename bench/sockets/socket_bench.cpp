// Loopback TCP throughput of the module's Write and Read in 32 KB blocks against a plain
// non-blocking Winsock loop in the same run (five runs of each, interleaved), and the cost
// of one poll with 1, 10 and 100 open sockets. Ratios, not absolute figures, are what to
// compare between runs.
#include "tests/devices/sockets/loopback_peer.h"

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "bench/ratio.h"
#include "devices/sockets/socket_manager.h"
#include "host/runtime/runtime.h"
#include "module/event_sinks.h"
#include "module/module.h"
#include "module/ref.h"

namespace {

using kz::Ref;
using namespace kztest;

constexpr size_t kBytes = 64u << 20;
constexpr short kBlock = 32767;

double now_ms() {
  static LARGE_INTEGER frequency = [] {
    LARGE_INTEGER f;
    QueryPerformanceFrequency(&f);
    return f;
  }();
  LARGE_INTEGER counter;
  QueryPerformanceCounter(&counter);
  return double(counter.QuadPart) * 1000.0 / double(frequency.QuadPart);
}

// A peer that receives everything in pieces of at most piece bytes and keeps nothing: a
// peer that gathered what it receives would time its own copying and allocation instead.
std::unique_ptr<TcpPeer> sink_peer(size_t piece) {
  return std::make_unique<TcpPeer>([piece](SOCKET s) {
    std::vector<char> buffer(piece);
    while (recv(s, buffer.data(), static_cast<int>(buffer.size()), 0) > 0) {}
  });
}
std::unique_ptr<TcpPeer> source_peer(const std::string& block) {
  return std::make_unique<TcpPeer>([&block](SOCKET s) {
    for (size_t sent = 0; sent < kBytes; sent += block.size()) send_all(s, block);
  });
}

double plain_send(long port, const std::string& block, size_t bytes) {
  SOCKET s = connect_client(port);
  u_long on = 1;
  ioctlsocket(s, FIONBIO, &on);
  const double start = now_ms();
  for (size_t total = 0; total < bytes;) {
    int n = send(s, block.data(), static_cast<int>(block.size()), 0);
    if (n > 0) {
      total += static_cast<size_t>(n);
    } else {
      fd_set ready;
      FD_ZERO(&ready);
      FD_SET(s, &ready);
      select(0, nullptr, &ready, nullptr, nullptr);
    }
  }
  const double ms = now_ms() - start;
  closesocket(s);
  return ms;
}

double plain_receive(long port, std::string& block) {
  SOCKET s = connect_client(port);
  u_long on = 1;
  ioctlsocket(s, FIONBIO, &on);
  const double start = now_ms();
  for (size_t total = 0; total < kBytes;) {
    int n = recv(s, &block[0], static_cast<int>(block.size()), 0);
    if (n > 0) {
      total += static_cast<size_t>(n);
    } else if (n == 0) {
      break;
    } else {
      fd_set ready;
      FD_ZERO(&ready);
      FD_SET(s, &ready);
      select(0, &ready, nullptr, nullptr, nullptr);
    }
  }
  const double ms = now_ms() - start;
  closesocket(s);
  return ms;
}

Ref<ISocket> module_connect(ISocketManager* manager, long port) {
  Ref<ISocketAddress> address;
  manager->CreateSocketAddress(address.put());
  Ref<ISocketAddress_InetStream> stream;
  address->QueryInterface(IID_ISocketAddress_InetStream, stream.put_void());
  BSTR loopback = SysAllocString(L"127.0.0.1");
  stream->SetStreamAddress(loopback, port, -1);
  SysFreeString(loopback);
  Ref<ISocket> socket;
  manager->Connect(address.get(), 5000, socket.put());
  return socket;
}

double module_send(ISocketManager* manager, long port, const std::string& block, size_t bytes) {
  Ref<ISocket> socket = module_connect(manager, port);
  const long buffer = static_cast<long>(reinterpret_cast<INT_PTR>(block.data()));
  const double start = now_ms();
  short n = 0;
  for (size_t total = 0; total < bytes; total += static_cast<size_t>(n)) {
    if (FAILED(socket->Write(buffer, kBlock, -1, &n)) || n <= 0) break;
  }
  const double ms = now_ms() - start;
  socket->Close();
  return ms;
}

double module_receive(ISocketManager* manager, long port, std::string& block) {
  Ref<ISocket> socket = module_connect(manager, port);
  const long buffer = static_cast<long>(reinterpret_cast<INT_PTR>(block.data()));
  const double start = now_ms();
  short n = 0;
  for (size_t total = 0; total < kBytes; total += static_cast<size_t>(n)) {
    if (FAILED(socket->Read(buffer, kBlock, -1, &n)) || n <= 0) break;
  }
  const double ms = now_ms() - start;
  socket->Close();
  return ms;
}

}  // namespace

int main() {
  // The bench carries no type library: events reach only the module's own listeners.
  kz::set_event_fault_handler([](const IID&, const WCHAR*, HRESULT) {});
  WinsockSession winsock;
  CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  kzhost::Runtime* runtime = kzhost::Runtime::Create();
  Ref<IKZModule> module;
  if (FAILED(kz::Module::Create(runtime, IID_IKZModule, module.put_void()))) return 1;
  Ref<ISocketManager> manager;
  module->CreateInstance(CLSID_CSocketManager, nullptr, IID_ISocketManager, manager.put_void());
  if (!manager) return 1;
  std::string block(static_cast<size_t>(kBlock), 'x');

  std::printf("loopback TCP in blocks of %d bytes, module against a plain non-blocking loop\n", kBlock);
  // A peer that keeps up, and one that reads in small pieces, so that Write waits.
  struct WriteRow {
    const char* name;
    size_t bytes, piece;
  };
  for (const WriteRow& row : {WriteRow{"write 64 MB, peer reads 64 KB at a time", kBytes, 64u << 10},
                              WriteRow{"write 16 MB, peer reads 4 KB at a time", kBytes / 4, 4u << 10}}) {
    kzbench::report_timed_ratio(
        row.name, "module", [&] { return module_send(manager.get(), sink_peer(row.piece)->port(), block, row.bytes); },
        "plain", [&] { return plain_send(sink_peer(row.piece)->port(), block, row.bytes); });
  }
  kzbench::report_timed_ratio(
      "read 64 MB", "module", [&] { return module_receive(manager.get(), source_peer(block)->port(), block); }, "plain",
      [&] { return plain_receive(source_peer(block)->port(), block); });

  // The poll over open sockets that all have data waiting (the most work it does).
  auto* core = static_cast<kz::CSocketManager*>(manager.get());
  std::vector<std::unique_ptr<TcpPeer>> peers;
  std::vector<Ref<ISocket>> sockets;
  for (size_t count : {1, 10, 100}) {
    while (sockets.size() < count) {
      peers.push_back(std::make_unique<TcpPeer>([](SOCKET s) {
        send_all(s, "x");
        receive_some(s, 1);  // until the bench closes its end
      }));
      sockets.push_back(module_connect(manager.get(), peers.back()->port()));
    }
    Sleep(100);
    constexpr int kPolls = 200;
    const double start = now_ms();
    for (int i = 0; i < kPolls; ++i) core->poll();
    const double per_poll = (now_ms() - start) / kPolls;
    std::printf("poll with %3zu open sockets: %8.3f ms\n", count, per_poll);
  }
  for (Ref<ISocket>& socket : sockets) socket->Close();
  sockets.clear();
  peers.clear();
  manager.reset();
  module.reset();
  runtime->Release();
  CoUninitialize();
  return 0;
}
