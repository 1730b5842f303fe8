// Sockets against peers on 127.0.0.1 that the tests start and stop: connections and
// echoes, peers that send more than a read asks for, close mid-packet or flood,
// servers that accept or refuse, datagrams both ways, names, and the events that the
// poll raises through the shell's loop to automation sinks.
#include "tests/devices/sockets/socket_fixture.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

using kz::Ref;
using namespace kztest;

// One connection carries four rounds, so a byte left over from one size would spoil the next. The
// peer echoes until receive_some gives an empty string, which happens once the test has closed its
// end.
TEST_F(SocketTest, AnEchoComesBackWholeInBlocksOfAnySize) {
  TcpPeer peer([](SOCKET s) {
    for (std::string part; !(part = receive_some(s, 65536)).empty();) send_all(s, part);
  });
  Ref<ISocket> socket = connect(peer.port());
  ASSERT_TRUE(socket);
  // The largest size, 32767, is the most that the short count of Write and Read can carry.
  for (short size : {1, 100, 4096, 32767}) {
    const std::string sent = pattern(static_cast<size_t>(size), static_cast<unsigned>(size));
    short written = 0;
    ASSERT_EQ(S_OK, socket->Write(address_of(sent), size, -1, &written)) << size;
    EXPECT_EQ(size, written);
    HRESULT hr = E_FAIL;
    EXPECT_EQ(sent, read(socket.get(), size, 5000, &hr)) << size;
    EXPECT_EQ(S_OK, hr) << size;
  }
  // Closing is repeatable: the first call does the work, the second answers S_FALSE, and a read
  // afterwards fails with 3006 instead of waiting.
  EXPECT_EQ(S_OK, socket->Close());
  EXPECT_EQ(S_FALSE, socket->Close());
  short n = 0;
  EXPECT_EQ(socket_failure(3006), socket->Read(address_of(std::string(4, ' ')), 4, 0, &n)) << "a closed socket";
}

TEST_F(SocketTest, AReadTakesNoMoreThanItAsksAndLosesNothing) {
  const std::string sent = pattern(100, 3);
  // The peer's function uses sent by reference, so sent is declared first: locals are destroyed in
  // reverse order and the peer goes before the bytes it sends.
  TcpPeer peer([&](SOCKET s) {
    send_all(s, sent);
    receive_some(s, 1);  // stays open until the test is done
  });
  Ref<ISocket> socket = connect(peer.port());
  ASSERT_TRUE(socket);
  // The three reads take 10, 1 and 89 bytes, together the 100 sent. What a read leaves behind must
  // wait for the next one, in order.
  std::string got = read(socket.get(), 10);
  EXPECT_EQ(sent.substr(0, 10), got);
  got += read(socket.get(), 1);
  got += read(socket.get(), 89);
  EXPECT_EQ(sent, got);
  // Starts as S_OK so that the S_FALSE below can only come from the read. With a time-out of 0 the
  // read returns at once and reports the lack of data as S_FALSE, not as a failure.
  HRESULT hr = S_OK;
  EXPECT_EQ("", read(socket.get(), 5, 0, &hr)) << "nothing more waits";
  EXPECT_EQ(S_FALSE, hr);
  // A read that found nothing leaves the connection open, so a write on it still succeeds.
  short n = 0;
  EXPECT_EQ(S_OK, socket->Write(address_of(sent), 1, 1000, &n));
}

TEST_F(SocketTest, APeerThatClosesMidPacketGivesWhatCameAndOneClosing) {
  TcpPeer peer([](SOCKET s) { send_all(s, "12345"); });  // then closes: half of a 10-byte packet
  Ref<ISocket> socket = connect(peer.port());
  ASSERT_TRUE(socket);
  EventRecorder& sink = socket_events();
  advise(socket.get(), DIID__ISocketEvents_dispatch, &sink);
  HRESULT hr = S_OK;
  // The read asks for 10 bytes and gets 5: the close ends the wait, and the short count gives
  // S_FALSE. Only the next read, with no bytes left to hand over, reports kClosed.
  EXPECT_EQ("12345", read(socket.get(), 10, -1, &hr)) << "a read without limit ends at the peer's close";
  EXPECT_EQ(S_FALSE, hr);
  EXPECT_EQ("", read(socket.get(), 10, -1, &hr));
  EXPECT_EQ(kClosed, hr);
  // The reads have already met the close, so this time is for the polls to repeat it if they
  // wrongly would. An orderly close must not count as a SocketError either.
  pump_for(700);  // three polls
  EXPECT_EQ(1u, sink.count("SocketClosed"));
  EXPECT_EQ(0u, sink.count("SocketError"));
}

// No read is made here, so the closing can only be noticed by the poll while the test pumps
// messages.
TEST_F(SocketTest, TheNextPollReportsAClosingOnce) {
  TcpPeer peer([](SOCKET) {});  // closes at once
  Ref<ISocket> socket = connect(peer.port());
  ASSERT_TRUE(socket);
  EventRecorder& sink = socket_events();
  advise(socket.get(), DIID__ISocketEvents_dispatch, &sink);
  EXPECT_TRUE(pump(2000, [&] { return sink.count("SocketClosed") > 0; }));
  // Waiting for the first event proves only that it came; the extra half second gives a second one
  // the chance to show up.
  pump_for(500);
  EXPECT_EQ(1u, sink.count("SocketClosed"));
  EXPECT_EQ(0u, sink.count("SocketReadable"));
  // The assertion guards the index below it. The event must name the very socket that closed as
  // its source, so that one sink can serve several sockets.
  ASSERT_FALSE(sink.events.empty());
  EXPECT_EQ(static_cast<IUnknown*>(socket.get()), sink.events[0].source);
}

TEST_F(SocketTest, ArrivalsAreReportedOnceUntilTheApplicationReads) {
  // An auto-reset event, not yet set, holds back "three" until the first two packets have been
  // reported and read.
  HANDLE go = CreateEventA(nullptr, FALSE, FALSE, nullptr);
  TcpPeer peer([&](SOCKET s) {
    send_all(s, "one");
    send_all(s, "two");
    // The wait is bounded, so the peer still ends if the test never reaches SetEvent.
    WaitForSingleObject(go, 5000);
    send_all(s, "three");
    receive_some(s, 1);
  });
  Ref<ISocket> socket = connect(peer.port());
  ASSERT_TRUE(socket);
  EventRecorder& sink = socket_events();
  advise(socket.get(), DIID__ISocketEvents_dispatch, &sink);
  EXPECT_TRUE(pump(2000, [&] { return sink.count("SocketReadable") > 0; }));
  pump_for(500);
  EXPECT_EQ(1u, sink.count("SocketReadable")) << "two packets before a read";
  // Six bytes take both packets in one read, as a stream keeps no packet boundaries. The read also
  // makes the next arrival worth reporting again.
  EXPECT_EQ("onetwo", read(socket.get(), 6));
  SetEvent(go);
  EXPECT_TRUE(pump(2000, [&] { return sink.count("SocketReadable") > 1; })) << "data after a read is news";
  EXPECT_EQ("three", read(socket.get(), 5));
  // The second arrival has been read, so further polls have nothing new to tell and the count
  // stays at 2.
  pump_for(500);
  EXPECT_EQ(2u, sink.count("SocketReadable"));
  // The handle can go now: "three" has arrived, so the peer is past its wait.
  CloseHandle(go);
  socket->Close();
}

TEST_F(SocketTest, AWriteIsFollowedByOneWritabilityNotice) {
  TcpPeer peer([](SOCKET s) { receive_until_closed(s, 1 << 20); });
  Ref<ISocket> socket = connect(peer.port());
  ASSERT_TRUE(socket);
  EventRecorder& sink = socket_events();
  advise(socket.get(), DIID__ISocketEvents_dispatch, &sink);
  // The connection can be written to from the start, yet the polls in this time must stay silent:
  // it is a write that earns the notice.
  pump_for(300);
  EXPECT_EQ(0u, sink.count("SocketWriteable")) << "no write, no notice";
  const std::string bytes = pattern(50, 1);
  short n = 0;
  // Both writes come before the loop runs again, so the poll finds them together and owes one
  // notice, not two.
  EXPECT_EQ(S_OK, socket->Write(address_of(bytes), 50, 0, &n));
  EXPECT_EQ(S_OK, socket->Write(address_of(bytes), 50, 0, &n));
  EXPECT_TRUE(pump(2000, [&] { return sink.count("SocketWriteable") > 0; }));
  pump_for(500);
  EXPECT_EQ(1u, sink.count("SocketWriteable"));
  socket->Close();
}

TEST_F(SocketTest, AFloodArrivesWholeAndInOrder) {
  // This is 1,048,576 bytes. At 32767 a read, 32 full reads leave 32 bytes, so at least 33 reads
  // are needed and the order across reads is tested as well.
  constexpr size_t kFlood = 1 << 20;  // bounded in size; the peer gives up after a few seconds
  const std::string flood = pattern(kFlood, 11);
  TcpPeer peer([&](SOCKET s) { send_all(s, flood); });
  Ref<ISocket> socket = connect(peer.port());
  ASSERT_TRUE(socket);
  std::string got;
  const DWORD start = GetTickCount();
  // The subtraction is unsigned, so the elapsed time stays right even if the tick count wraps to
  // zero. The limit keeps a stalled transfer from hanging the test.
  while (got.size() < kFlood && GetTickCount() - start < 20000) {
    got += read(socket.get(), static_cast<short>(std::min<size_t>(32767, kFlood - got.size())), 1000);
  }
  ASSERT_EQ(kFlood, got.size());
  // Compared inside EXPECT_TRUE so that a failure prints the message and not two strings of a
  // megabyte each.
  EXPECT_TRUE(got == flood) << "the bytes changed on the way";
}

// Two connections are used: one read waits on a silent peer while another socket has a byte to
// report. Nothing else pumps messages here, so the second socket's event can only be delivered if
// the waiting read lets the loop run.
TEST_F(SocketTest, TimeOutsLetTheLoopRunAndEndTheCall) {
  TcpPeer quiet([](SOCKET s) { receive_some(s, 1); });
  TcpPeer talker([](SOCKET s) {
    send_all(s, "x");
    receive_some(s, 1);
  });
  Ref<ISocket> waiting = connect(quiet.port());
  Ref<ISocket> other = connect(talker.port());
  ASSERT_TRUE(waiting && other);
  EventRecorder& sink = socket_events();
  advise(other.get(), DIID__ISocketEvents_dispatch, &sink);
  const DWORD start = GetTickCount();
  HRESULT hr = S_OK;
  EXPECT_EQ("", read(waiting.get(), 8, 600, &hr));
  EXPECT_EQ(S_FALSE, hr);
  // The limit is 50 ms below the 600 asked for, because GetTickCount advances in coarse steps.
  EXPECT_GE(GetTickCount() - start, 550u) << "the time-out was not waited";
  EXPECT_EQ(1u, sink.count("SocketReadable")) << "the poll ran while the read waited";
}

TEST_F(SocketTest, AWriteToAFullPeerLetsTheLoopRunAndLosesNothing) {
  // The peer reads nothing until told to, so the writes fill the system's buffers and one
  // of them has to wait out its time-out.
  constexpr size_t kMost = 32u << 20;
  // There are 33,554,432 bytes to draw on, enough for 1024 full blocks of 32767. The loop below is
  // meant to stop well before that, when a write times out.
  const std::string data = pattern(kMost, 5);
  HANDLE go = CreateEventA(nullptr, FALSE, FALSE, nullptr);
  // The peer's thread appends to this string, so the test looks at it only after full.reset() has
  // ended the peer.
  std::string arrived;
  // Held by pointer so that the test can end this peer at a chosen point, before its results are
  // compared, and not at the end of the scope.
  auto full = std::make_unique<TcpPeer>([&](SOCKET s) {
    WaitForSingleObject(go, 10000);
    for (std::string part; !(part = receive_some(s, 65536)).empty();) arrived += part;
  });
  TcpPeer talker([](SOCKET s) {
    send_all(s, "x");
    receive_some(s, 1);
  });
  Ref<ISocket> socket = connect(full->port());
  Ref<ISocket> other = connect(talker.port());
  ASSERT_TRUE(socket && other);
  EventRecorder& sink = socket_events();
  advise(other.get(), DIID__ISocketEvents_dispatch, &sink);
  size_t written = 0;
  HRESULT hr = S_OK;
  DWORD waited = 0;
  while (hr == S_OK && written + 32767 <= kMost) {
    short n = 0;
    const DWORD start = GetTickCount();
    // Each write starts where the accepted bytes of the one before ended; the offset is the
    // running total, not a multiple of the block size.
    hr = socket->Write(address_of(data) + static_cast<long>(written), 32767, 600, &n);
    // Overwritten on each pass, so after the loop it holds the time of the last write, the one
    // that timed out.
    waited = GetTickCount() - start;
    ASSERT_GE(n, 0);
    // The count is added even when the write timed out, because part of the block may have been
    // taken. Without this the comparison with what arrived would be short by that part.
    written += static_cast<size_t>(n);
  }
  EXPECT_EQ(S_FALSE, hr) << "the peer's buffers never filled";
  EXPECT_GE(waited, 550u) << "the time-out was not waited";
  EXPECT_EQ(1u, sink.count("SocketReadable")) << "the poll ran while the write waited";
  // The order matters: the event lets the peer start reading, Close then gives its receive loop an
  // end, and only after that can reset() wait for the peer to finish. The event handle is closed
  // last because the peer waits on it.
  SetEvent(go);
  socket->Close();
  full.reset();  // until the peer has read everything
  EXPECT_EQ(written, arrived.size());
  EXPECT_TRUE(arrived == data.substr(0, written)) << "bytes were lost or sent twice";
  CloseHandle(go);
}

TEST_F(SocketTest, ConnectionFailuresGiveTheirCodes) {
  Ref<ISocket> socket;
  // Nobody listens on the port, so the connection is refused; that has its own code, apart from
  // the time-out's 3013.
  EXPECT_EQ(socket_failure(3007),
            manager_->Connect(stream_address(L"127.0.0.1", free_port()).get(), 3000, socket.put()));
  EXPECT_FALSE(socket);
  // A remote port of -1 means none was set. It and the empty address below are both incomplete
  // destinations and share the code 3004, whereas a wrong argument to Connect itself gives
  // E_INVALIDARG or E_POINTER.
  EXPECT_EQ(socket_failure(3004), manager_->Connect(stream_address(L"127.0.0.1", -1).get(), 100, socket.put()));
  EXPECT_EQ(socket_failure(3004), manager_->Connect(stream_address(L"", 80).get(), 100, socket.put()));
  EXPECT_EQ(E_INVALIDARG, manager_->Connect(stream_address(L"127.0.0.1", 80).get(), -2, socket.put()));
  EXPECT_EQ(E_POINTER, manager_->Connect(nullptr, 100, socket.put()));
  // An address of the module's own making only.
  EXPECT_EQ(E_INVALIDARG, manager_->Connect(reinterpret_cast<ISocketAddress*>(manager_.get()), 100, socket.put()));
  EXPECT_FALSE(socket);
}

TEST_F(SocketTest, AConnectionThatDoesNotCompleteInTimeFails) {
  // A listener that never accepts, its queue filled: further connections stay pending.
  SOCKET listener = socket(AF_INET, SOCK_STREAM, 0);
  // The port is left at zero, so bind picks a free one and getsockname reads it back for the
  // connections below.
  sockaddr_in at{};
  at.sin_family = AF_INET;
  at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(0, bind(listener, reinterpret_cast<sockaddr*>(&at), sizeof at));
  ASSERT_EQ(0, listen(listener, 0));
  int size = sizeof at;
  getsockname(listener, reinterpret_cast<sockaddr*>(&at), &size);
  std::vector<SOCKET> fillers;
  for (int i = 0; i < 4; ++i) {
    SOCKET s = socket(AF_INET, SOCK_STREAM, 0);
    // Non-blocking, so each connect returns at once and stays pending; a blocking one would stall
    // the test here as soon as the queue was full.
    u_long on = 1;
    ioctlsocket(s, FIONBIO, &on);
    ::connect(s, reinterpret_cast<sockaddr*>(&at), sizeof at);
    fillers.push_back(s);
  }
  // Gives the four connections time to take their places in the queue before the one under test
  // arrives.
  Sleep(200);
  Ref<ISocket> socket;
  const DWORD start = GetTickCount();
  const HRESULT hr = manager_->Connect(stream_address(L"127.0.0.1", ntohs(at.sin_port)).get(), 400, socket.put());
  const DWORD elapsed = GetTickCount() - start;
  // The sockets are closed before any check, since GTEST_SKIP leaves the test at once and would
  // pass over a clean-up placed later.
  for (SOCKET s : fillers) closesocket(s);
  closesocket(listener);
  if (hr == S_OK) GTEST_SKIP() << "this system completed a connection to a full queue";
  EXPECT_EQ(socket_failure(3013), hr);
  EXPECT_GE(elapsed, 350u) << "the time-out was not waited";
  EXPECT_FALSE(socket);
}

TEST_F(SocketTest, CallsCheckTheirArguments) {
  TcpPeer peer([](SOCKET s) { receive_some(s, 1); });
  Ref<ISocket> socket = connect(peer.port());
  ASSERT_TRUE(socket);
  const std::string bytes(8, 'b');
  // Starts at 7 so that the 0 checked after the refused write must have been stored by the call.
  short n = 7;
  EXPECT_EQ(E_INVALIDARG, socket->Write(address_of(bytes), -1, 0, &n));
  EXPECT_EQ(0, n) << "the count is cleared";
  EXPECT_EQ(E_INVALIDARG, socket->Read(address_of(bytes), -1, 0, &n));
  EXPECT_EQ(E_POINTER, socket->Read(0, 4, 0, &n));
  EXPECT_EQ(E_POINTER, socket->Write(0, 4, 0, &n));
  // A time-out of -1 is accepted as no limit, but lower values are refused.
  EXPECT_EQ(E_INVALIDARG, socket->Read(address_of(bytes), 4, -5, &n));
  // A size of 0 succeeds even with a null address, so the address is only checked when there are
  // bytes to move.
  EXPECT_EQ(S_OK, socket->Read(0, 0, 0, &n)) << "nothing asked, nothing to check";
  // With both arguments false nothing is shut down. The second argument is the one that ends
  // sending, as the refused write below shows.
  EXPECT_EQ(S_OK, socket->Shutdown(VARIANT_FALSE, VARIANT_FALSE));
  EXPECT_EQ(S_OK, socket->Shutdown(VARIANT_FALSE, VARIANT_TRUE));
  EventRecorder& sink = socket_events();
  advise(socket.get(), DIID__ISocketEvents_dispatch, &sink);
  EXPECT_EQ(kClosed, socket->Write(address_of(bytes), 8, 0, &n)) << "sending after shutting it down";
  // The sink was attached after the shutdown and no messages are pumped in between, so this event
  // comes from the failed write itself.
  EXPECT_EQ(1u, sink.count("SocketClosed"));
}

TEST_F(SocketTest, AddressesTakeOnlyDottedTextAndPorts) {
  // Ports may run from -1, meaning not set, to 65535; thus -2, 65536 and 70000 are refused. An
  // empty address is allowed, for a socket that only has a local port.
  struct Case {
    const wchar_t* address;
    long remote, local;
    HRESULT expected;
  } cases[] = {
      {L"127.0.0.1", 80, -1, S_OK},
      {L"", -1, 5000, S_OK},
      {L"10.0.0.255", 0, 65535, S_OK},
      {L"localhost", 80, -1, E_INVALIDARG},
      {L"1.2.3", 80, -1, E_INVALIDARG},
      {L"1.2.3.256", 80, -1, E_INVALIDARG},
      {L"127.0.0.1", 65536, -1, E_INVALIDARG},
      {L"127.0.0.1", -2, -1, E_INVALIDARG},
      {L"127.0.0.1", 1, 70000, E_INVALIDARG},
  };
  for (const Case& c : cases) {
    // Each case gets a new address object, so a refused set-up is compared with the untouched
    // state: empty text, both ports -1 and not a datagram.
    Ref<ISocketAddress> made;
    ASSERT_EQ(S_OK, manager_->CreateSocketAddress(made.put()));
    Ref<ISocketAddress_InetDatagram> address;
    ASSERT_EQ(S_OK, made->QueryInterface(IID_ISocketAddress_InetDatagram, address.put_void()));
    BSTR text = SysAllocString(c.address);
    EXPECT_EQ(c.expected, address->SetDatagramAddress(text, c.remote, c.local)) << c.address << " " << c.remote;
    SysFreeString(text);
    BSTR back = nullptr;
    // Starts at 0, not -1, so that an expected -1 has to come from the getters.
    long remote = 0, local = 0;
    VARIANT_BOOL datagram = VARIANT_FALSE;
    address->get_RemoteAddress(&back);
    address->get_RemotePort(&remote);
    address->get_LocalPort(&local);
    address->get_IsDatagram(&datagram);
    const bool set = c.expected == S_OK;
    EXPECT_EQ(set ? std::wstring(c.address) : std::wstring(), std::wstring(back)) << c.address;
    EXPECT_EQ(set ? c.remote : -1, remote) << c.address << " " << c.remote;
    EXPECT_EQ(set ? c.local : -1, local) << c.address << " " << c.remote;
    EXPECT_EQ(set ? VARIANT_TRUE : VARIANT_FALSE, datagram) << "a refused set-up leaves the address as it was";
    SysFreeString(back);
  }
}

TEST_F(SocketTest, AServerAcceptsOrRefusesAsItsSinkAnswers) {
  EventRecorder& sink = server_events();
  long port = 0;
  Ref<ISocketServer> server = listening_server(sink, &port);
  ASSERT_TRUE(server);
  // listening_server has already included this port, so asking again changes nothing and gives
  // S_FALSE. Zero and 65536 lie just outside the range of usable ports.
  EXPECT_EQ(S_FALSE, server->IncludePort(port, VARIANT_TRUE));
  EXPECT_EQ(E_INVALIDARG, server->IncludePort(0, VARIANT_TRUE));
  EXPECT_EQ(E_INVALIDARG, server->IncludePort(65536, VARIANT_TRUE));

  // Refused: the connection is closed and no NewConnection follows.
  sink.answer = VARIANT_FALSE;
  // The client connects before the sink has been asked, because the system completes connections
  // to a listening port by itself. A refusal therefore shows as a connection that ends, not as one
  // that fails.
  SOCKET refused = connect_client(port);
  ASSERT_NE(INVALID_SOCKET, refused);
  EXPECT_TRUE(pump(2000, [&] { return sink.count("CanAcceptConnection") > 0; }));
  EXPECT_EQ("", receive_until_closed(refused, 16)) << "the refused peer sees its connection end";
  closesocket(refused);
  pump_for(300);
  EXPECT_EQ(0u, sink.count("NewConnection"));
  ASSERT_EQ(1u, sink.count("CanAcceptConnection"));
  EXPECT_EQ(L"127.0.0.1", sink.events[0].text);
  EXPECT_EQ(std::vector<long>{port}, sink.events[0].numbers);

  // Accepted: the new socket carries the peer's bytes.
  sink.answer = VARIANT_TRUE;
  SOCKET accepted = connect_client(port);
  ASSERT_NE(INVALID_SOCKET, accepted);
  EXPECT_TRUE(pump(2000, [&] { return sink.count("NewConnection") > 0; }));
  // The sink keeps the object that NewConnection handed it, and the test asks that object for
  // ISocket. The earlier refusal must have left nothing here, so the count is exactly 1.
  ASSERT_EQ(1u, sink.kept.size());
  Ref<ISocket> socket;
  ASSERT_EQ(S_OK, sink.kept[0]->QueryInterface(IID_ISocket, socket.put_void()));
  send_all(accepted, "hello");
  EXPECT_EQ("hello", read(socket.get(), 5));
  closesocket(accepted);

  // A port no longer included takes no connection.
  EXPECT_EQ(S_OK, server->IncludePort(port, VARIANT_FALSE));
  EXPECT_EQ(S_FALSE, server->IncludePort(port, VARIANT_FALSE));
  // With the port taken out nothing listens on it any more, so the client's own connect fails.
  EXPECT_EQ(INVALID_SOCKET, connect_client(port));
}

TEST_F(SocketTest, APortInUseIsReportedToTheServersSinks) {
  Ref<ISocketServer> first, second;
  ASSERT_EQ(S_OK, manager_->CreateSocketServer(first.put()));
  ASSERT_EQ(S_OK, manager_->CreateSocketServer(second.put()));
  EventRecorder& sink = server_events();
  advise(second.get(), DIID__ISocketServerEvents_dispatch, &sink);
  const long port = free_port();
  ASSERT_EQ(S_OK, first->IncludePort(port, VARIANT_TRUE));
  // The failure is told twice with the same number: as the result of the call and as a SocketError
  // to the second server's sink.
  EXPECT_EQ(socket_failure(3008), second->IncludePort(port, VARIANT_TRUE));
  ASSERT_EQ(1u, sink.count("SocketError"));
  EXPECT_EQ(std::vector<long>{3008}, sink.events[0].numbers);
}

TEST_F(SocketTest, DatagramsGoBothWaysWithTheirSenders) {
  long peer_port = 0;
  SOCKET peer = udp_socket(&peer_port);
  const long local = free_port();
  Ref<ISocket> socket;
  // A datagram socket needs no peer to be opened: only the local port is given, and the
  // destination comes with each WriteTo.
  ASSERT_EQ(S_OK, manager_->Connect(datagram_address(L"", -1, local).get(), 0, socket.put()));

  const std::string out = pattern(300, 5);
  short n = 0;
  EXPECT_EQ(S_OK, socket->WriteTo(address_of(out), 300, 1000, datagram_address(L"127.0.0.1", peer_port).get(), &n));
  EXPECT_EQ(300, n);
  // A datagram arrives whole or not at all, so a single receive must give all 300 bytes.
  EXPECT_EQ(out, receive_some(peer, 1000));

  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  to.sin_port = htons(static_cast<u_short>(local));
  sendto(peer, "datagram", 8, 0, reinterpret_cast<sockaddr*>(&to), sizeof to);
  Ref<ISocketAddress> from;
  ASSERT_EQ(S_OK, manager_->CreateSocketAddress(from.put()));
  std::string in(64, '\0');
  // 8 bytes come for the 64 asked, so the result is S_FALSE although the datagram is complete; n
  // tells how many bytes are valid. The sender is written into from.
  EXPECT_EQ(S_FALSE, socket->ReadFrom(address_of(in), 64, 2000, from.get(), &n)) << "a datagram shorter than asked";
  EXPECT_EQ("datagram", in.substr(0, static_cast<size_t>(n)));
  BSTR sender = nullptr;
  long sender_port = 0;
  from->get_RemoteAddress(&sender);
  from->get_RemotePort(&sender_port);
  EXPECT_EQ(std::wstring(L"127.0.0.1"), sender);
  EXPECT_EQ(peer_port, sender_port);
  SysFreeString(sender);

  // A datagram bigger than the buffer: the stated error, and nothing written past the buffer.
  EventRecorder& sink = socket_events();
  advise(socket.get(), DIID__ISocketEvents_dispatch, &sink);
  const std::string big = pattern(200, 9);
  sendto(peer, big.data(), 200, 0, reinterpret_cast<sockaddr*>(&to), sizeof to);
  // The string holds 32 bytes but ReadFrom is offered 16. The upper 16 are a guard that must keep
  // its fill when the 200-byte datagram is cut.
  std::string small(32, '\x5A');
  EXPECT_EQ(socket_failure(3009), socket->ReadFrom(address_of(small), 16, 2000, from.get(), &n));
  EXPECT_EQ(std::string(16, '\x5A'), small.substr(16));
  EXPECT_EQ(1u, sink.count("SocketError"));

  // The oversized datagram was used up by the failed read; its rest is not handed out as another
  // datagram.
  EXPECT_EQ(S_FALSE, socket->ReadFrom(address_of(in), 64, 0, from.get(), &n)) << "nothing waits";
  EXPECT_EQ(0, n);
  // A datagram needs a destination: WriteTo's address, as Write has none.
  for (const bool plain_write : {false, true}) {
    SCOPED_TRACE(plain_write ? "Write" : "WriteTo without an address");
    // The count is taken anew on each pass, since the oversized datagram and the pass before have
    // already added errors.
    const size_t errors = sink.count("SocketError");
    EXPECT_EQ(socket_failure(3004), plain_write
                                        ? socket->Write(address_of(out), 3, 0, &n)
                                        : socket->WriteTo(address_of(out), 3, 0, datagram_address(L"", -1).get(), &n));
    EXPECT_EQ(0, n);
    ASSERT_EQ(errors + 1, sink.count("SocketError"));
    EXPECT_EQ(std::vector<long>{3004}, sink.events.back().numbers);
  }
  closesocket(peer);
}

TEST_F(SocketTest, NamesResolveAndUnknownOnesFail) {
  // The name is copied into a BSTR for the call, and both strings are freed here. A null result
  // becomes empty text, so callers can compare the address after a failure too.
  auto by_name = [&](const wchar_t* name, std::wstring* address) {
    BSTR text = SysAllocString(name);
    BSTR result = nullptr;
    HRESULT hr = manager_->GetAddressByHostName(text, &result);
    *address = result ? result : L"";
    SysFreeString(text);
    SysFreeString(result);
    return hr;
  };
  std::wstring address;
  EXPECT_EQ(S_OK, by_name(L"localhost", &address));
  // Only the start is checked, because the whole 127 network is loopback and a system may map
  // localhost to another address in it.
  EXPECT_EQ(L"127.", address.substr(0, 4));
  EXPECT_EQ(S_OK, by_name(L"", &address)) << "this machine";
  // The machine's address is not known in advance, so only its form is checked: four parts have
  // three dots.
  EXPECT_EQ(3, std::count(address.begin(), address.end(), L'.')) << std::string(address.begin(), address.end());
  // The top-level name invalid is reserved and never resolves, so this fails on a network of any
  // kind.
  EXPECT_EQ(socket_failure(3010), by_name(L"no-such-host.invalid", &address));
  EXPECT_EQ(L"", address);
  // 300 characters are more than a host name may have, and this gives 3014, not the 3010 of a
  // well-formed name that is unknown. The temporary string lives until the call has returned.
  EXPECT_EQ(socket_failure(3014), by_name(std::wstring(300, L'a').c_str(), &address));

  BSTR text = SysAllocString(L"127.0.0.1");
  BSTR name = nullptr;
  EXPECT_EQ(S_OK, manager_->GetHostNameByAddress(text, &name));
  EXPECT_GT(SysStringLen(name), 0u);
  SysFreeString(name);
  SysFreeString(text);
  text = SysAllocString(L"localhost");
  EXPECT_EQ(socket_failure(3014), manager_->GetHostNameByAddress(text, &name)) << "only dotted text";
  // name still held the earlier result's pointer before the call, so a null here shows that a
  // failed call clears its output.
  EXPECT_EQ(nullptr, name);
  SysFreeString(text);
}

TEST_F(SocketTest, ByteOrderConversions) {
  long l = 0;
  short s = 0;
  EXPECT_EQ(S_OK, manager_->HostToNetLong(0x01020304, &l));
  // The four bytes are reversed: 01 02 03 04 becomes 04 03 02 01, as the host is little-endian.
  EXPECT_EQ(0x04030201, l);
  // The top bit is set, which makes the long negative. The result 0x010000F0 shows that no sign
  // bits spread into the other bytes.
  EXPECT_EQ(S_OK, manager_->NetToHostLong(static_cast<long>(0xF0000001u), &l));
  EXPECT_EQ(0x010000F0, l);
  EXPECT_EQ(S_OK, manager_->HostToNetShort(0x0102, &s));
  EXPECT_EQ(0x0201, s);
  // As a short, 0xFF00 is -256, and its swapped form is 255. A conversion that let the sign spread
  // would not give this positive value.
  EXPECT_EQ(S_OK, manager_->NetToHostShort(static_cast<short>(0xFF00), &s));
  EXPECT_EQ(0x00FF, s);
}

TEST_F(SocketTest, ConnectingReportsItsProgress) {
  TcpPeer peer([](SOCKET) {});
  EventRecorder& sink = recorder(DIID__ISocketManagerEvents_dispatch, {"ConnectionStateChanged"});
  // The sink is attached before connecting, and no messages are pumped afterwards, so both notices
  // must be delivered, in this order, while the connection is being made.
  advise(manager_.get(), DIID__ISocketManagerEvents_dispatch, &sink);
  Ref<ISocket> socket = connect(peer.port());
  ASSERT_EQ(2u, sink.events.size());
  EXPECT_EQ(std::vector<long>{10}, sink.events[0].numbers);
  EXPECT_EQ(std::vector<long>{11}, sink.events[1].numbers);
}

}  // namespace
