// Handlers that release, close or stop what raised their event, as an application's may:
// the poll goes on with what it still holds, and no freed object is touched (access
// violations are counted, also those the system swallows).
#include <functional>
#include <string>
#include <vector>

#include "tests/devices/sockets/socket_fixture.h"
#include "tests/fault_watch.h"

namespace {

using kz::Ref;
using namespace kztest;

class SocketReentryTest : public SocketTest {
 protected:
  FaultWatch faults_;
};

// The peer sends a byte (the socket is readable) or nothing (it is closed), then closes.
TEST_F(SocketReentryTest, ASocketsHandlerReleasesOrClosesIt) {
  struct Case {
    const char* name;
    const char* event;
    bool close_first;
  } cases[] = {
      {"released in SocketReadable", "SocketReadable", false},
      {"closed and released in SocketReadable", "SocketReadable", true},
      {"released in SocketClosed", "SocketClosed", false},
      {"closed and released in SocketClosed", "SocketClosed", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const bool sends = std::string(c.event) == "SocketReadable";
    TcpPeer peer([&](SOCKET s) {
      if (sends) send_all(s, "x");
    });
    Ref<ISocket> socket = connect(peer.port());
    ASSERT_TRUE(socket);
    EventRecorder& sink = socket_events();
    advise(socket.get(), DIID__ISocketEvents_dispatch, &sink);
    sink.then = [&](const EventRecorder::Event& e) {
      if (e.name != c.event || !socket) return;
      if (c.close_first) {
        EXPECT_EQ(S_OK, socket->Close());
      }
      socket.reset();  // the last reference to the object that fires
    };
    EXPECT_TRUE(pump(3000, [&] { return !socket; }));
    pump_for(500);  // further polls
    EXPECT_EQ(1u, sink.count(c.event));
    EXPECT_EQ(0, faults_.faults()) << "at " << faults_.last_address();
  }
}

// Two clients wait when the poll takes the first; the handler of the first ends the server.
// A server released there lives until the poll lets it go, so the second may still be
// offered to it; nothing comes after, and its port is closed.
TEST_F(SocketReentryTest, AServersHandlerReleasesOrStopsIt) {
  struct Case {
    const char* name;
    const char* event;
    bool stop_listening;  // else the last reference goes
  } cases[] = {
      {"released in NewConnection", "NewConnection", false},
      {"released in CanAcceptConnection", "CanAcceptConnection", false},
      {"stops listening in CanAcceptConnection", "CanAcceptConnection", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EventRecorder& sink = server_events();
    long port = 0;
    Ref<ISocketServer> server = listening_server(sink, &port);
    ASSERT_TRUE(server);
    sink.then = [&](const EventRecorder::Event& e) {
      if (e.name != c.event || !server) return;
      if (c.stop_listening) {
        EXPECT_EQ(S_OK, server->IncludePort(port, VARIANT_FALSE));
      }
      server.reset();
    };
    SOCKET first = connect_client(port), second = connect_client(port);
    ASSERT_NE(INVALID_SOCKET, first);
    ASSERT_NE(INVALID_SOCKET, second);
    EXPECT_TRUE(pump(3000, [&] { return !server; }));
    pump_for(300);
    const size_t offered = sink.count(c.event);
    EXPECT_EQ(c.stop_listening ? 1u : 2u, offered);
    pump_for(500);
    EXPECT_EQ(offered, sink.count(c.event)) << "nothing after the poll that ended it";
    EXPECT_EQ(INVALID_SOCKET, connect_client(port)) << "the port is closed";
    EXPECT_EQ(0, faults_.faults()) << "at " << faults_.last_address();
    sink.kept.clear();
    closesocket(first);
    closesocket(second);
  }
}

}  // namespace
