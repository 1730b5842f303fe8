// The socket rules that need no system: error mapping, dotted text, deadlines, the
// writability queue and what one poll reports for a socket.
#include <gtest/gtest.h>

#include "devices/sockets/socket_rules.h"

namespace {

using namespace kz::sockets;

// Several system numbers fold into one socket error: 10048 and 10056 both give kAddressInUse,
// while 11001, 11002 and 11004 give kHostNotFound. 10054 and 10058 count as closings, not errors.
// Numbers without a mapping of their own, such as 10022, and 0 end at kOther.
TEST(SocketErrors, SystemErrorsBecomeSocketErrorsAndCodes) {
  struct Case {
    int system;
    bool closed;
    SocketError error;
    uint32_t result;
  } cases[] = {
      {10024, false, kNoMoreDescriptors, 0x8004C679},
      {10039, false, kNoDestinationAddress, 0x8004C67A},
      {10040, false, kMessageSize, 0x8004C67F},
      {10048, false, kAddressInUse, 0x8004C67E},
      {10056, false, kAddressInUse, 0x8004C67E},
      {10050, false, kNetUnreachable, 0x8004C676},
      {10051, false, kNetUnreachable, 0x8004C676},
      {10064, false, kNetUnreachable, 0x8004C676},
      {10060, false, kTimeout, 0x8004C683},
      {10061, false, kConnectionRefused, 0x8004C67D},
      {10057, false, kNotConnected, 0x8004C67C},
      {11001, false, kHostNotFound, 0x8004C680},
      {11002, false, kHostNotFound, 0x8004C680},
      {11004, false, kHostNotFound, 0x8004C680},
      {10054, true, kOther, 0x8004C6D3},
      {10058, true, kOther, 0x8004C6D3},
      {10022, false, kOther, 0x8004C6D4},
      {0, false, kOther, 0x8004C6D4},
  };
  for (const Case& c : cases) {
    ErrorMeaning meaning = meaning_of_system_error(c.system);
    EXPECT_EQ(c.closed, meaning.closed) << c.system;
    // A closing has its own result code, so its error field is not compared; kOther in those rows
    // only fills the column.
    if (!c.closed) EXPECT_EQ(c.error, meaning.error) << c.system;
    EXPECT_EQ(c.result, static_cast<uint32_t>(meaning.result())) << c.system;
  }
}

TEST(SocketErrors, EveryCodeSitsAtItsOffsetFromTheFirst) {
  // The result is the first code plus the error's offset: kParameter lies 14 above 0x8004C676,
  // giving 0x8004C684, and kOther lies 94 above it, giving 0x8004C6D4.
  EXPECT_EQ(0x8004C676u, static_cast<uint32_t>(result_of(kNetUnreachable)));
  EXPECT_EQ(0x8004C684u, static_cast<uint32_t>(result_of(kParameter)));
  EXPECT_EQ(0x8004C6D4u, static_cast<uint32_t>(result_of(kOther)));
}

TEST(DottedText, ParsesOnlyFourDecimalParts) {
  struct Case {
    const char* text;
    bool valid;
    uint32_t address;
  } cases[] = {
      {"127.0.0.1", true, 0x7F000001},
      {"0.0.0.0", true, 0},
      {"255.255.255.255", true, 0xFFFFFFFF},
      {"192.168.000.010", true, 0xC0A8000A},
      {"256.0.0.1", false, 0},
      {"1.2.3", false, 0},
      {"1.2.3.4.", false, 0},
      {"1.2.3.4.5", false, 0},
      {".1.2.3", false, 0},
      {"1..2.3", false, 0},
      {"1.2.3.4 ", false, 0},
      {" 1.2.3.4", false, 0},
      {"0001.2.3.4", false, 0},
      {"1.2.3.-4", false, 0},
      {"localhost", false, 0},
      {"", false, 0},
      {"99999999999.1.1.1", false, 0},
  };
  for (const Case& c : cases) {
    std::optional<uint32_t> parsed = parse_dotted(c.text);
    EXPECT_EQ(c.valid, parsed.has_value()) << "[" << c.text << "]";
    if (c.valid && parsed) EXPECT_EQ(c.address, *parsed) << c.text;
  }
  // An embedded zero ends nothing: the whole text must be an address.
  EXPECT_FALSE(
      parse_dotted(std::string("1.2.3.4\0"
                               "5",
                               9)));
}

TEST(DottedText, FormatsWhatParses) {
  for (uint32_t address : {0u, 0x7F000001u, 0xC0A8000Au, 0xFFFFFFFFu, 0x0A00FF01u}) {
    std::string text = format_dotted(address);
    ASSERT_TRUE(parse_dotted(text)) << text;
    EXPECT_EQ(address, *parse_dotted(text)) << text;
  }
  // A round trip would also pass if both functions reversed the bytes, so one fixed text pins the
  // order.
  EXPECT_EQ("10.0.255.1", format_dotted(0x0A00FF01u));
}

// Times are 32-bit millisecond counts that wrap. From 0xFFFFFFF0 a time-out of 40 ends at 0x18; at
// 5, 21 ms have gone and 19 remain, which the slice cuts to 10. A time-out of -1 never passes, so
// its wait is the full slice.
TEST(Deadlines, StopAtTheTimeOutAcrossTheClockWrap) {
  struct Case {
    uint32_t start;
    int32_t timeout;
    uint32_t now;
    bool passed;
    uint32_t wait;  // with a slice of 10
  } cases[] = {
      {1000, 0, 1000, true, 0},           {1000, 50, 1049, false, 1},      {1000, 50, 1050, true, 0},
      {1000, 50, 1020, false, 10},        {0xFFFFFFF0u, 40, 5, false, 10}, {0xFFFFFFF0u, 40, 0x18, true, 0},
      {1000, -1, 0xFFFFFFFFu, false, 10}, {1000, -1, 999, false, 10},
  };
  for (const Case& c : cases) {
    Deadline deadline(c.start, c.timeout);
    EXPECT_EQ(c.passed, deadline.passed(c.now)) << c.start << "+" << c.timeout << " at " << c.now;
    EXPECT_EQ(c.wait, deadline.wait(c.now, 10)) << c.start << "+" << c.timeout << " at " << c.now;
  }
}

TEST(WriteNoticeQueue, EachSocketOnceUpToTheLimit) {
  WriteNotices notices;
  notices.add(7);
  notices.add(7);
  notices.add(9);
  // One remove must clear 7 completely; had the second add made another entry, 7 would still come
  // out of take().
  notices.remove(7);
  EXPECT_EQ(std::vector<uintptr_t>{9}, notices.take());
  EXPECT_TRUE(notices.take().empty());
  // The last five adds find the queue full and are dropped, so the sockets added earliest keep
  // their places and kLimit is the last one taken.
  for (uintptr_t s = 1; s <= WriteNotices::kLimit + 5; ++s) notices.add(s);
  std::vector<uintptr_t> taken = notices.take();
  ASSERT_EQ(WriteNotices::kLimit, taken.size());
  EXPECT_EQ(WriteNotices::kLimit, taken.back());
  notices.add(1000);
  EXPECT_EQ(std::vector<uintptr_t>{1000}, notices.take()) << "an emptied queue takes sockets again";
}

TEST(PollReports, ArrivalsAndClosingsAreReportedOnce) {
  // One socket across polls: {readable, waiting bytes, a read before the poll} -> report.
  struct Step {
    bool readable;
    unsigned long waiting;
    bool read_before;
    bool closed, reported_readable;
  } steps[] = {
      {false, 0, false, false, false},  // nothing yet
      {true, 5, false, false, true},    // first packet
      {true, 9, false, false, false},   // a second packet before any read
      {true, 4, true, false, true},     // after a read, data still waiting is new news
      {false, 0, true, false, false},   // read it all
      {true, 0, false, true, false},    // the peer closed
      {true, 0, false, false, false},   // and is not reported again
  };
  // One set of flags lives through all the steps, so each row depends on the rows before it and
  // their order matters.
  SocketFlags flags;
  int row = 0;
  for (const Step& s : steps) {
    // Stands in for a read by the application, which makes the next arrival reportable again.
    if (s.read_before) flags.readable_reported = false;
    // The third argument is true for a stream and false for the datagram case below. A stream that
    // is readable with no bytes waiting has been closed by its peer.
    PollReport report = poll_socket(flags, s.readable, true, s.waiting);
    EXPECT_EQ(s.closed, report.closed) << "step " << row;
    EXPECT_EQ(s.reported_readable, report.readable) << "step " << row;
    ++row;
  }
}

TEST(PollReports, AnEmptyDatagramIsAnArrivalNotAClosing) {
  SocketFlags flags;
  PollReport report = poll_socket(flags, true, false, 0);
  EXPECT_FALSE(report.closed);
  EXPECT_TRUE(report.readable);
}

}  // namespace
