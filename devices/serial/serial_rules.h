#pragma once
// The rules of the serial port classes that need no Windows header: the line error
// flags the driver reports, turned into the application's error flags, and the line
// settings of the device control block both ways.
#include <cstdint>

namespace kz::serial {

// The driver's error flags (the values of the system's CE_ constants).
enum DriverError : uint32_t {
  kRxOver = 0x0001,
  kOverrun = 0x0002,
  kRxParity = 0x0004,
  kFrame = 0x0008,
  kBreak = 0x0010,
  kTxFull = 0x0100,
  kPrinterTimeout = 0x0200,
  kIoError = 0x0400,
  kDeviceNotSelected = 0x0800,
  kOutOfPaper = 0x1000,
  kMode = 0x8000,
};

// SerialErrorConstants, combined by OR.
enum ErrorFlag : int32_t {
  kErrorNone = 0,
  kErrorParity = 1,
  kErrorBreak = 2,
  kErrorFraming = 4,
  kErrorOverrun = 8,
  kErrorOther = 16,
};

// The application's flags for the driver's; a receive queue overflow is not reported.
int32_t map_errors(uint32_t driver_flags);

// The settings' constants (one 32-bit space of bit flags).
enum Setting : int32_t {
  kDataBits5 = 1,
  kDataBits6 = 2,
  kDataBits7 = 4,
  kDataBits8 = 8,
  kParityNone = 16,
  kParityOdd = 32,
  kParityEven = 64,
  kStopBits1 = 128,
  kStopBits2 = 256,
  kHandshakeNone = 511,
  kHandshakeXonXoff = 1024,
  kHandshakeRts = 2048,
  kHandshakeXonXoffRts = 3072,
};

// The part of the device control block the settings touch, in the block's own terms.
struct LineControl {
  enum Parity : uint8_t { kNoParity = 0, kOdd = 1, kEven = 2, kMark = 3, kSpace = 4 };
  enum StopBits : uint8_t { kOne = 0, kOneAndHalf = 1, kTwo = 2 };
  enum Rts : uint8_t { kRtsDisable = 0, kRtsEnable = 1, kRtsHandshake = 2, kRtsToggle = 3 };
  uint32_t baud_rate = 0;
  uint8_t byte_size = 8;
  uint8_t parity = kNoParity;
  uint8_t stop_bits = kOne;
  bool parity_check = false;
  bool cts_flow = false;  // output waits for CTS
  bool xon_output = false;
  bool xon_input = false;
  uint8_t rts = kRtsEnable;
};

// The application's five values as the block.
struct Settings {
  int32_t baud_rate, data_bits, stop_bits, parity, handshake;
};
void apply_settings(LineControl& control, const Settings& settings);
Settings read_settings(const LineControl& control);

}  // namespace kz::serial
