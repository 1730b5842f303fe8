#pragma once
// What the socket tests share: a fixture with the module's socket manager and the shell's
// loop, an automation sink that records events, and small helpers for buffers and codes.
#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "module/com_object.h"
#include "module/ref.h"
#include "tests/application_sink.h"
#include "tests/devices/sockets/loopback_peer.h"
#include "tests/test_host.h"

namespace kztest {

inline constexpr HRESULT kClosed = static_cast<HRESULT>(0x8004C6D3);
constexpr HRESULT socket_failure(long error) { return static_cast<HRESULT>(0x8004C676u + (error - 3000)); }

// An automation sink that records each event by name with its number arguments and
// answers in/out flags with a set value.
class EventRecording : public kztest::ApplicationSink<EventRecording> {
 public:
  EventRecording(const IID& events, std::vector<std::string> names)
      : ApplicationSink(events), names_(std::move(names)) {}
  struct Event {
    std::string name;
    IUnknown* source;  // the first argument, not held
    std::vector<long> numbers;
    std::wstring text;
  };
  std::vector<Event> events;
  VARIANT_BOOL answer = VARIANT_TRUE;
  std::function<void(const Event&)> then;  // what the application's handler does after recording
  std::vector<Ref<IUnknown>> kept;  // objects handed to the sink that it keeps, as an application would

  size_t count(const std::string& name) const {
    size_t n = 0;
    for (const Event& e : events) n += e.name == name;
    return n;
  }
  STDMETHODIMP Invoke(DISPID id, REFIID, LCID, WORD, DISPPARAMS* params, VARIANT*, EXCEPINFO*, UINT*) override {
    Event e{id >= 1 && static_cast<size_t>(id) <= names_.size() ? names_[id - 1] : "?", nullptr, {}, {}};
    for (UINT i = params->cArgs; i-- > 0;) {  // last to first
      VARIANT& v = params->rgvarg[i];
      switch (v.vt) {
        case VT_DISPATCH:
        case VT_UNKNOWN:
          if (!e.source)
            e.source = v.punkVal;
          else if (v.punkVal)
            kept.push_back(Ref<IUnknown>::share(v.punkVal));
          break;
        case VT_I4: e.numbers.push_back(v.lVal); break;
        case VT_I2: e.numbers.push_back(v.iVal); break;
        case VT_BSTR: e.text = v.bstrVal ? v.bstrVal : L""; break;
        case VT_BOOL | VT_BYREF: *v.pboolVal = answer; break;
        default: break;
      }
    }
    events.push_back(std::move(e));
    if (then) then(events.back());
    return S_OK;
  }

 private:
  std::vector<std::string> names_;
};

using EventRecorder = kz::Object<EventRecording, kz::Freed::ByScope>;

inline DWORD advise(IUnknown* source, const IID& events, IDispatch* sink) {
  Ref<IConnectionPointContainer> container;
  EXPECT_EQ(S_OK, source->QueryInterface(IID_IConnectionPointContainer, container.put_void()));
  Ref<IConnectionPoint> point;
  EXPECT_EQ(S_OK, container->FindConnectionPoint(events, point.put()));
  DWORD cookie = 0;
  EXPECT_EQ(S_OK, point->Advise(sink, &cookie));
  return cookie;
}

inline long address_of(const std::string& bytes) { return static_cast<long>(reinterpret_cast<INT_PTR>(bytes.data())); }

inline std::string pattern(size_t size, unsigned seed) {
  std::string bytes(size, '\0');
  for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 7 + seed) % 251);
  return bytes;
}

// A fresh module with its socket manager and the shell's loop, whose turns run the poll.
class SocketTest : public ModuleTest {
 protected:
  void SetUp() override {
    ModuleTest::SetUp();
    ASSERT_TRUE(winsock_.ok);
    ASSERT_HRESULT_SUCCEEDED(host_.create(L"CSocketManager", manager_.put()));
    ASSERT_HRESULT_SUCCEEDED(host_.create(L"CShell", loop_.put()));
  }

  // Runs the shell's loop until done() or ms have passed; whether done() came true.
  template <class Done>
  bool pump(DWORD ms, Done done) {
    const DWORD start = GetTickCount();
    while (!done()) {
      if (GetTickCount() - start >= ms) return false;
      loop_->Iterate(10);
    }
    return true;
  }
  void pump_for(DWORD ms) {
    pump(ms, [] { return false; });
  }

  Ref<ISocketAddress> stream_address(const wchar_t* address, long port, long local = -1) {
    return made_address(IID_ISocketAddress_InetStream, &ISocketAddress_InetStream::SetStreamAddress, address, port,
                        local);
  }
  Ref<ISocketAddress> datagram_address(const wchar_t* address, long port, long local = -1) {
    return made_address(IID_ISocketAddress_InetDatagram, &ISocketAddress_InetDatagram::SetDatagramAddress, address,
                        port, local);
  }
  // An address of the module's making, set up through the interface of its kind.
  template <class Kind>
  Ref<ISocketAddress> made_address(const IID& kind_id, HRESULT (STDMETHODCALLTYPE Kind::*set_up)(BSTR, long, long),
                                   const wchar_t* address, long port, long local) {
    Ref<ISocketAddress> made;
    EXPECT_EQ(S_OK, manager_->CreateSocketAddress(made.put()));
    Ref<Kind> kind;
    EXPECT_EQ(S_OK, made->QueryInterface(kind_id, kind.put_void()));
    BSTR text = SysAllocString(address);
    EXPECT_EQ(S_OK, (kind.get()->*set_up)(text, port, local));
    SysFreeString(text);
    return made;
  }
  Ref<ISocket> connect(long port) {
    Ref<ISocket> socket;
    EXPECT_EQ(S_OK, manager_->Connect(stream_address(L"127.0.0.1", port).get(), 3000, socket.put()));
    return socket;
  }
  // Reads exactly size bytes (or what arrives within a few seconds).
  std::string read(ISocket* socket, short size, long timeout = 3000, HRESULT* result = nullptr) {
    std::string bytes(static_cast<size_t>(size) + 16, '\x5A');  // a guard after what was asked for
    short got = -1;
    HRESULT hr = socket->Read(address_of(bytes), size, timeout, &got);
    if (result) *result = hr;
    EXPECT_GE(got, 0);
    for (size_t i = size; i < bytes.size(); ++i) EXPECT_EQ('\x5A', bytes[i]) << "written past the end at " << i;
    bytes.resize(got > 0 ? static_cast<size_t>(got) : 0);
    return bytes;
  }

  // A server of the module listening on a free port of its own, its events going to sink.
  Ref<ISocketServer> listening_server(EventRecorder& sink, long* port) {
    Ref<ISocketServer> server;
    EXPECT_EQ(S_OK, manager_->CreateSocketServer(server.put()));
    if (!server) return server;
    advise(server.get(), DIID__ISocketServerEvents_dispatch, &sink);
    *port = free_port();
    EXPECT_EQ(S_OK, server->IncludePort(*port, VARIANT_TRUE));
    return server;
  }

  // A recorder that outlives every object of the test that may still hold it.
  EventRecorder& recorder(const IID& events, std::vector<std::string> names) {
    return recorders_.emplace_back(events, std::move(names));
  }
  EventRecorder& socket_events() {
    return recorder(DIID__ISocketEvents_dispatch, {"SocketReadable", "SocketWriteable", "SocketClosed", "SocketError"});
  }
  EventRecorder& server_events() {
    return recorder(DIID__ISocketServerEvents_dispatch, {"CanAcceptConnection", "NewConnection", "SocketError"});
  }

  WinsockSession winsock_;
  std::deque<EventRecorder> recorders_;
  Ref<ISocketManager> manager_;
  Ref<IEventManager> loop_;
};

}  // namespace kztest
