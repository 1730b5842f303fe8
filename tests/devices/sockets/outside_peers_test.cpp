// Sockets against peers the tests did not write: native processes built on Python's
// socketserver and socket modules (outside_peer.py), on 127.0.0.1 and ephemeral ports,
// each started by its test and ended with it.
#include "tests/devices/sockets/outside_peer.h"

#include <algorithm>
#include <string>
#include <vector>

#include "tests/devices/sockets/socket_fixture.h"

namespace {

using kz::Ref;
using namespace kztest;

class OutsidePeerTest : public SocketTest {
 protected:
  void SetUp() override {
    SocketTest::SetUp();
    if (OutsidePeer::python().empty()) GTEST_SKIP() << "no python3 on this machine (tools/setup.sh installs it)";
  }

  // Writes every block, then reads them all back.
  void check_echo(ISocket* socket, const std::vector<std::string>& blocks) {
    // Everything is written before anything is read, so the blocks together must fit in the
    // buffers along the way while the peer echoes them.
    std::string sent;
    for (const std::string& block : blocks) {
      short written = 0;
      const short size = static_cast<short>(block.size());
      ASSERT_EQ(S_OK, socket->Write(address_of(block), size, 5000, &written)) << size;
      ASSERT_EQ(size, written);
      sent += block;
    }
    std::string got;
    const DWORD start = GetTickCount();
    // A read may return less than asked, so the rest is asked for again, at most 32767 at a time
    // because the length is a short. For 38426 bytes the first request is 32767, and a full answer
    // leaves 5659. The 10 s limit ends the loop if the peer falls silent.
    while (got.size() < sent.size() && GetTickCount() - start < 10000) {
      got += read(socket, static_cast<short>(std::min<size_t>(32767, sent.size() - got.size())), 1000);
    }
    ASSERT_EQ(sent.size(), got.size());
    // Comparing inside EXPECT_TRUE keeps tens of kilobytes out of the failure message.
    EXPECT_TRUE(got == sent) << "the bytes changed or came out of order";
  }
};

// The last size is the largest a short can hold, hence the largest single Write. Together they
// make 38426 bytes.
const size_t kSizes[] = {1, 2, 100, 1460, 4096, 32767};

std::vector<std::string> blocks_of_every_size() {
  std::vector<std::string> blocks;
  for (size_t size : kSizes) blocks.push_back(pattern(size, static_cast<unsigned>(size)));
  return blocks;
}

TEST_F(OutsidePeerTest, AnEchoServerReturnsEveryBlockWholeAndInOrder) {
  OutsidePeer peer("tcp-echo");
  ASSERT_EQ("", peer.problem());
  Ref<ISocket> socket = connect(peer.port());
  ASSERT_TRUE(socket);
  // Each block first makes its own round trip, which ties a failure to one size. The joint run
  // afterwards uses the same connection, so bytes left over from an earlier block would show
  // there.
  for (const std::string& block : blocks_of_every_size()) {
    SCOPED_TRACE(block.size());
    check_echo(socket.get(), {block});
  }
  SCOPED_TRACE("all written before any is read");
  check_echo(socket.get(), blocks_of_every_size());
  EXPECT_EQ(S_OK, socket->Close());
}

TEST_F(OutsidePeerTest, AClientIsAcceptedOrRefusedAsTheSinkAnswers) {
  for (VARIANT_BOOL answer : {VARIANT_TRUE, VARIANT_FALSE}) {
    SCOPED_TRACE(answer ? "accepted" : "refused");
    Ref<ISocketServer> server;
    ASSERT_EQ(S_OK, manager_->CreateSocketServer(server.put()));
    EventRecorder& sink = server_events();
    sink.answer = answer;
    advise(server.get(), DIID__ISocketServerEvents_dispatch, &sink);
    const long port = free_port();
    // The server must be listening before the client process starts, or its connection would be
    // turned away by the system and the sink never asked.
    ASSERT_EQ(S_OK, server->IncludePort(port, VARIANT_TRUE));
    OutsidePeer client("tcp-client", std::to_string(port));
    ASSERT_EQ("", client.problem());
    // The sink is called only while the test pumps, so the answer to the waiting client is given
    // inside this call.
    ASSERT_TRUE(pump(5000, [&] { return sink.count("CanAcceptConnection") > 0; }));
    EXPECT_EQ(L"127.0.0.1", sink.events[0].text);
    EXPECT_EQ(std::vector<long>{port}, sink.events[0].numbers);
    if (!answer) {
      // The client sees its connection end before anything came back.
      const std::string ended = client.next_line(5000);
      EXPECT_TRUE(ended == "echoed 0" || ended == "failed ConnectionResetError") << ended;
      // A refused connection must not be announced later either, so a few more polls are given the
      // chance.
      pump_for(300);
      EXPECT_EQ(0u, sink.count("NewConnection"));
      continue;
    }
    ASSERT_TRUE(pump(2000, [&] { return sink.count("NewConnection") > 0; }));
    ASSERT_EQ(1u, sink.kept.size());
    Ref<ISocket> socket;
    ASSERT_EQ(S_OK, sink.kept[0]->QueryInterface(IID_ISocket, socket.put_void()));
    // The greeting has 18 characters and has to be taken off first; otherwise check_echo would
    // find it in front of the echoed bytes.
    EXPECT_EQ("hello from outside", read(socket.get(), 18));
    check_echo(socket.get(), blocks_of_every_size());
    // Ending the module's sending ends the client's echo; the client then closes.
    EXPECT_EQ(S_OK, socket->Shutdown(VARIANT_FALSE, VARIANT_TRUE));
    HRESULT hr = S_OK;
    EXPECT_EQ("", read(socket.get(), 16, 5000, &hr));
    EXPECT_EQ(kClosed, hr);
    // The client counts what it got back, so the total is the sum of the sizes, 38426, without its
    // greeting.
    size_t total = 0;
    for (size_t size : kSizes) total += size;
    EXPECT_EQ("echoed " + std::to_string(total), client.next_line(5000));
  }
}

// Clients that come together wait in the system's queue of the listening socket until a poll
// takes them; a queue too short drops the rest, which then wait for their own retries.
TEST_F(OutsidePeerTest, AServerTakesAHundredAndFiftyClientsThatComeTogether) {
  constexpr size_t kClients = 150;
  EventRecorder& sink = server_events();
  long port = 0;
  Ref<ISocketServer> server = listening_server(sink, &port);
  ASSERT_TRUE(server);
  OutsidePeer crowd("tcp-crowd", std::to_string(port) + " " + std::to_string(kClients));
  ASSERT_EQ("", crowd.problem());
  const std::string welcome = "welcome";
  size_t answered = 0;
  std::string report;
  // Each client is welcomed and let go as soon as a poll has taken it.
  pump(40000, [&] {
    for (; answered < sink.kept.size(); ++answered) {
      Ref<ISocket> socket;
      EXPECT_EQ(S_OK, sink.kept[answered]->QueryInterface(IID_ISocket, socket.put_void()));
      short written = 0;
      EXPECT_EQ(S_OK, socket->Write(address_of(welcome), static_cast<short>(welcome.size()), 1000, &written));
      EXPECT_EQ(S_OK, socket->Close());
    }
    report = crowd.next_line(1);
    return !report.empty();
  });
  EXPECT_EQ(0u, report.rfind("served 150 of 150 in ", 0)) << report;
  EXPECT_EQ(kClients, answered);
  EXPECT_EQ(0u, sink.count("SocketError"));
}

TEST_F(OutsidePeerTest, APeerThatClosesMidPacketGivesWhatCameAndOneClosing) {
  // Whether the poll runs before the read of the data, and before the read that meets the
  // close: either the poll or the call may be the first to see the end.
  struct Case {
    bool poll_before_data, poll_before_close;
  } cases[] = {{false, false}, {true, false}, {false, true}, {true, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "poll before the data " << c.poll_before_data << ", before the close "
                                    << c.poll_before_close);
    OutsidePeer peer("tcp-part", "12345");  // half of a 10-byte packet, then the end
    ASSERT_EQ("", peer.problem());
    Ref<ISocket> socket = connect(peer.port());
    ASSERT_TRUE(socket);
    EventRecorder& sink = socket_events();
    advise(socket.get(), DIID__ISocketEvents_dispatch, &sink);
    if (c.poll_before_data) {
      EXPECT_TRUE(pump(2000, [&] { return sink.count("SocketReadable") > 0; }));
    }
    HRESULT hr = S_OK;
    const DWORD start = GetTickCount();
    // Ten bytes are asked for and five come before the end, so the call succeeds short with
    // S_FALSE. The bound of 4 s lies below the 5 s time-out, which tells a read ended by the close
    // from one that ran out of time.
    EXPECT_EQ("12345", read(socket.get(), 10, 5000, &hr));
    EXPECT_EQ(S_FALSE, hr);
    EXPECT_LT(GetTickCount() - start, 4000u) << "the read waited for its time-out, not for the close";
    if (c.poll_before_close) {
      EXPECT_TRUE(pump(2000, [&] { return sink.count("SocketClosed") > 0; }));
    }
    // With the data already taken, this read has only the close to report, whether or not the poll
    // announced it before.
    EXPECT_EQ("", read(socket.get(), 10, 1000, &hr));
    EXPECT_EQ(kClosed, hr);
    pump_for(700);  // three polls
    // The closing is announced exactly once in all four orders, also when a read call met it
    // before the poll did.
    EXPECT_EQ(1u, sink.count("SocketClosed"));
    EXPECT_LE(sink.count("SocketReadable"), 1u);
    EXPECT_EQ(0u, sink.count("SocketError"));
  }
}

TEST_F(OutsidePeerTest, DatagramsGoBothWaysWithAnEchoServer) {
  OutsidePeer peer("udp-echo");
  ASSERT_EQ("", peer.problem());
  Ref<ISocket> socket;
  ASSERT_EQ(S_OK, manager_->Connect(datagram_address(L"", -1, free_port()).get(), 0, socket.put()));
  EventRecorder& sink = socket_events();
  advise(socket.get(), DIID__ISocketEvents_dispatch, &sink);
  Ref<ISocketAddress> to = datagram_address(L"127.0.0.1", peer.port());
  constexpr short kBuffer = 8200;  // more than the largest datagram (the server takes 8192)
  // Each datagram on its own, and three sent before any answer is read.
  const std::vector<std::vector<size_t>> rounds = {{0}, {1}, {512}, {8192}, {3, 700, 20}};
  for (const std::vector<size_t>& round : rounds) {
    SCOPED_TRACE(round.size() > 1 ? std::string("three") : std::to_string(round[0]));
    // The count is taken before sending, so the wait below needs a new event and is not satisfied
    // by one from an earlier round.
    const size_t heard = sink.count("SocketReadable");
    std::vector<std::string> sent;
    for (size_t size : round) {
      sent.push_back(pattern(size, static_cast<unsigned>(size)));
      short n = -1;
      ASSERT_EQ(S_OK, socket->WriteTo(address_of(sent.back()), static_cast<short>(size), 1000, to.get(), &n));
      EXPECT_EQ(static_cast<short>(size), n);
    }
    EXPECT_TRUE(pump(2000, [&] { return sink.count("SocketReadable") > heard; })) << "the poll saw no answer";
    for (const std::string& expected : sent) {
      // The 16 bytes past the stated buffer length are a guard that must keep its fill.
      std::string in(kBuffer + 16, '\x5A');
      // Zero is a valid length here, so -1 is what marks a count that was never written.
      short n = -1;
      Ref<ISocketAddress> from;  // fresh: an empty datagram shows only in its sender
      ASSERT_EQ(S_OK, manager_->CreateSocketAddress(from.put()));
      // S_FALSE is the expected success: every answer is shorter than the buffer, the largest
      // being 8192 of 8200.
      EXPECT_EQ(S_FALSE, socket->ReadFrom(address_of(in), kBuffer, 2000, from.get(), &n));
      ASSERT_GE(n, 0);
      // Answers are matched in the order of sending, so in the round of three a swapped pair fails
      // on its length.
      EXPECT_TRUE(in.substr(0, static_cast<size_t>(n)) == expected) << "answer of " << n << " for " << expected.size();
      EXPECT_EQ(std::string(16, '\x5A'), in.substr(kBuffer)) << "written past the buffer";
      BSTR sender = nullptr;
      long sender_port = 0;
      from->get_RemoteAddress(&sender);
      from->get_RemotePort(&sender_port);
      // A null sender is compared as empty text, because building a wstring from a null pointer is
      // undefined.
      EXPECT_EQ(std::wstring(L"127.0.0.1"), sender ? sender : L"");
      EXPECT_EQ(peer.port(), sender_port);
      SysFreeString(sender);
    }
  }
  EXPECT_EQ(0u, sink.count("SocketError"));
}

}  // namespace
