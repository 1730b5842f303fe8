/*
 * Translates between the driver's terms and the application's constants with plain functions that
 * keep no state. Error flags go one way only, while line settings go both ways, and values without
 * a counterpart fall to a default instead of failing.
 */
#include "devices/serial/serial_rules.h"

namespace kz::serial {

// Several driver flags can share one result: kBreak with kFrame (0x18) gives 2 | 4 = 6, while
// kOverrun with kTxFull gives just 8.
int32_t map_errors(uint32_t driver_flags) {
  int32_t flags = kErrorNone;
  if (driver_flags & kBreak) flags |= kErrorBreak;
  if (driver_flags & kRxParity) flags |= kErrorParity;
  if (driver_flags & kFrame) flags |= kErrorFraming;
  if (driver_flags & (kOverrun | kTxFull)) flags |= kErrorOverrun;
  if (driver_flags & (kIoError | kMode | kDeviceNotSelected | kOutOfPaper | kPrinterTimeout)) flags |= kErrorOther;
  return flags;
}

// Overwrites every field of control. Values are compared whole, not bit by bit, and unknown ones
// become 8 data bits, no parity or no handshake.
void apply_settings(LineControl& control, const Settings& settings) {
  control.baud_rate = static_cast<uint32_t>(settings.baud_rate);
  switch (settings.data_bits) {
    case kDataBits5: control.byte_size = 5; break;
    case kDataBits6: control.byte_size = 6; break;
    case kDataBits7: control.byte_size = 7; break;
    default: control.byte_size = 8; break;
  }
  switch (settings.parity) {
    case kParityOdd: control.parity = LineControl::kOdd; break;
    case kParityEven: control.parity = LineControl::kEven; break;
    default: control.parity = LineControl::kNoParity; break;
  }
  control.parity_check = control.parity != LineControl::kNoParity;
  // Anything other than kStopBits1 selects two stop bits, including 0.
  control.stop_bits = settings.stop_bits == kStopBits1 ? LineControl::kOne : LineControl::kTwo;
  // Flow control is reset first so that nothing of the previous handshake remains. RTS stays on
  // unless the handshake drives it.
  control.cts_flow = false;
  control.xon_output = control.xon_input = false;
  control.rts = LineControl::kRtsEnable;
  const bool xon = settings.handshake == kHandshakeXonXoff || settings.handshake == kHandshakeXonXoffRts;
  const bool rts = settings.handshake == kHandshakeRts || settings.handshake == kHandshakeXonXoffRts;
  if (xon) control.xon_output = control.xon_input = true;
  if (rts) {
    control.cts_flow = true;
    control.rts = LineControl::kRtsHandshake;
  }
}

// Loses what the constants cannot express: mark and space parity read as none, and one and a half
// stop bits read as two. Passing the result to apply_settings would then change the line.
Settings read_settings(const LineControl& control) {
  Settings settings{};
  settings.baud_rate = static_cast<int32_t>(control.baud_rate);
  switch (control.byte_size) {
    case 5: settings.data_bits = kDataBits5; break;
    case 6: settings.data_bits = kDataBits6; break;
    case 7: settings.data_bits = kDataBits7; break;
    default: settings.data_bits = kDataBits8; break;
  }
  switch (control.parity) {
    case LineControl::kOdd: settings.parity = kParityOdd; break;
    case LineControl::kEven: settings.parity = kParityEven; break;
    default: settings.parity = kParityNone; break;
  }
  settings.stop_bits = control.stop_bits == LineControl::kOne ? kStopBits1 : kStopBits2;
  // Only the output side decides the handshake; xon_input and rts are not consulted. cts_flow
  // alone gives kHandshakeRts.
  if (control.xon_output) {
    settings.handshake = control.cts_flow ? kHandshakeXonXoffRts : kHandshakeXonXoff;
  } else {
    settings.handshake = control.cts_flow ? kHandshakeRts : kHandshakeNone;
  }
  return settings;
}

}  // namespace kz::serial
