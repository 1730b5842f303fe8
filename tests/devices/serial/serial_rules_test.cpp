// The serial rules that need no system: the error flags and the settings both ways.
#include <gtest/gtest.h>

#include "devices/serial/serial_rules.h"

namespace {

using namespace kz::serial;

// Every driver value goes through map_errors alone and the whole result is compared, so a stray
// bit fails as surely as a missing one. Several flags share one result bit: kOverrun | kTxFull
// still gives 8, not 16, because the bits are joined by OR and not added. All five result bits
// together give 2 + 1 + 4 + 8 + 16 = 31, with kRxOver adding nothing.
TEST(SerialErrors, DriverFlagsMapAndCombine) {
  struct Case {
    uint32_t driver;
    int32_t expected;
  } cases[] = {
      {0, 0},
      {kBreak, 2},
      {kRxParity, 1},
      {kFrame, 4},
      {kOverrun, 8},
      {kTxFull, 8},
      {kIoError, 16},
      {kMode, 16},
      {kDeviceNotSelected, 16},
      {kOutOfPaper, 16},
      {kPrinterTimeout, 16},
      {kRxOver, 0},
      {kRxParity | kFrame, 5},
      {kOverrun | kTxFull | kRxOver, 8},
      {kBreak | kRxParity | kFrame | kOverrun | kIoError | kRxOver, 31},
      {0xFFFF0000u, 0},  // flags the driver does not define
  };
  for (const Case& c : cases) EXPECT_EQ(c.expected, map_errors(c.driver)) << std::hex << c.driver;
}

// The table mixes known codes with unknown ones to pin the fallbacks. Data bits 1, 2 and 4 stand
// for 5, 6 and 7, while 3 is no known code and gives 8. Stop bits 999 and 0 both give kTwo, parity
// 7 and 0 give none, and handshake 512 gives no flow control.
TEST(SerialSettings, ApplyingSetsTheBlock) {
  struct Case {
    Settings in;
    uint8_t byte_size, parity, stop_bits;
    bool cts, xon, rts_handshake;
  } cases[] = {
      {{9600, 4, 128, 64, 1024}, 7, LineControl::kEven, LineControl::kOne, false, true, false},
      {{115200, 8, 256, 16, 511}, 8, LineControl::kNoParity, LineControl::kTwo, false, false, false},
      {{300, 1, 128, 32, 2048}, 5, LineControl::kOdd, LineControl::kOne, true, false, true},
      {{1200, 2, 999, 7, 3072}, 6, LineControl::kNoParity, LineControl::kTwo, true, true, true},
      {{19200, 3, 0, 0, 512}, 8, LineControl::kNoParity, LineControl::kTwo, false, false, false},
  };
  for (const Case& c : cases) {
    LineControl control;
    control.cts_flow = control.xon_input = control.xon_output = true;  // earlier flow control is replaced
    // kRtsToggle is neither of the two values expected below, so a call that left rts alone would
    // fail in every row.
    control.rts = LineControl::kRtsToggle;
    apply_settings(control, c.in);
    const std::string row = std::to_string(c.in.baud_rate);
    EXPECT_EQ(static_cast<uint32_t>(c.in.baud_rate), control.baud_rate) << row;
    EXPECT_EQ(c.byte_size, control.byte_size) << row;
    EXPECT_EQ(c.parity, control.parity) << row;
    EXPECT_EQ(c.stop_bits, control.stop_bits) << row;
    EXPECT_EQ(c.cts, control.cts_flow) << row;
    EXPECT_EQ(c.xon, control.xon_input) << row;
    EXPECT_EQ(c.xon, control.xon_output) << row;
    EXPECT_EQ(c.rts_handshake ? LineControl::kRtsHandshake : LineControl::kRtsEnable, control.rts) << row;
  }
}

// Only codes with a setting of their own can make this round trip; an unknown one is replaced on
// the way in, as data bits 3 would come back as 8.
TEST(SerialSettings, ValidSettingsComeBackAsGiven) {
  const Settings cases[] = {
      {9600, 4, 128, 64, 1024}, {9600, 8, 128, 16, 511},  {57600, 1, 256, 32, 2048},
      {110, 2, 128, 16, 3072},  {38400, 8, 256, 64, 511},
  };
  for (const Settings& s : cases) {
    LineControl control;
    apply_settings(control, s);
    Settings back = read_settings(control);
    EXPECT_EQ(s.baud_rate, back.baud_rate);
    EXPECT_EQ(s.data_bits, back.data_bits) << s.baud_rate;
    EXPECT_EQ(s.stop_bits, back.stop_bits) << s.baud_rate;
    EXPECT_EQ(s.parity, back.parity) << s.baud_rate;
    EXPECT_EQ(s.handshake, back.handshake) << s.baud_rate;
  }
}

TEST(SerialSettings, BlocksSetByOthersReadAsTheNearestSetting) {
  struct Case {
    LineControl control;
    Settings expected;
  } cases[] = {
      // mark parity and one and a half stop bits have no setting of their own
      {{4800, 8, LineControl::kMark, LineControl::kOneAndHalf, false, true, false, false, LineControl::kRtsEnable},
       {4800, 8, 256, 16, 2048}},
      // XON/XOFF on output alone still counts as XON/XOFF; a byte size of 4 as 8
      {{2400, 4, LineControl::kSpace, LineControl::kOne, false, false, true, false, LineControl::kRtsDisable},
       {2400, 8, 128, 16, 1024}},
  };
  for (const Case& c : cases) {
    // The first row reads as handshake 2048 although its rts is kRtsEnable and not the
    // kRtsHandshake that apply_settings writes for 2048, so reading accepts more than writing
    // produces.
    Settings back = read_settings(c.control);
    EXPECT_EQ(c.expected.baud_rate, back.baud_rate);
    EXPECT_EQ(c.expected.data_bits, back.data_bits) << c.expected.baud_rate;
    EXPECT_EQ(c.expected.stop_bits, back.stop_bits) << c.expected.baud_rate;
    EXPECT_EQ(c.expected.parity, back.parity) << c.expected.baud_rate;
    EXPECT_EQ(c.expected.handshake, back.handshake) << c.expected.baud_rate;
  }
}

}  // namespace
