#include "devices/sockets/socket_rules.h"

#include <algorithm>

namespace kz::sockets {

int32_t result_of(SocketError error) {
  return static_cast<int32_t>(0x8004C676u + static_cast<uint32_t>(error - kNetUnreachable));
}

ErrorMeaning meaning_of_system_error(int system_error) {
  switch (system_error) {
    case 10024: return {false, kNoMoreDescriptors};     // too many open sockets
    case 10039: return {false, kNoDestinationAddress};  // destination address required
    case 10040: return {false, kMessageSize};           // message too long
    case 10048:                                         // address in use
    case 10056: return {false, kAddressInUse};          // already connected
    case 10050:                                         // network down
    case 10051:                                         // network unreachable
    case 10064: return {false, kNetUnreachable};        // host down
    case 10060: return {false, kTimeout};               // timed out
    case 10061: return {false, kConnectionRefused};     // refused: its own code says more than "other"
    case 10057: return {false, kNotConnected};          // not connected
    case 11001:                                         // host not found
    case 11002:                                         // no answer from a name server
    case 11004: return {false, kHostNotFound};          // a name without an address
    case 10054:                                         // connection reset
    case 10058: return {true, kOther};                  // shut down
    default: return {false, kOther};
  }
}

std::optional<uint32_t> parse_dotted(const std::string& text) {
  uint32_t address = 0;
  size_t at = 0;
  for (int part = 0; part < 4; ++part) {
    if (part > 0) {
      if (at >= text.size() || text[at] != '.') return std::nullopt;
      ++at;
    }
    size_t digits = 0;
    uint32_t value = 0;
    while (at < text.size() && text[at] >= '0' && text[at] <= '9' && digits < 4) {
      value = value * 10 + static_cast<uint32_t>(text[at] - '0');
      ++at;
      ++digits;
    }
    if (digits == 0 || digits > 3 || value > 255) return std::nullopt;
    address = (address << 8) | value;
  }
  if (at != text.size()) return std::nullopt;
  return address;
}

std::string format_dotted(uint32_t address) {
  std::string text;
  for (int shift = 24; shift >= 0; shift -= 8) {
    if (shift != 24) text += '.';
    text += std::to_string((address >> shift) & 0xFF);
  }
  return text;
}

uint32_t Deadline::wait(uint32_t now, uint32_t slice) const {
  if (unlimited()) return slice;
  if (passed(now)) return 0;
  const uint32_t left = static_cast<uint32_t>(timeout_) - (now - start_);
  return std::min(left, slice);
}

void WriteNotices::add(uintptr_t socket) {
  if (queue_.size() >= kLimit) return;
  if (std::find(queue_.begin(), queue_.end(), socket) != queue_.end()) return;
  queue_.push_back(socket);
}

void WriteNotices::remove(uintptr_t socket) {
  queue_.erase(std::remove(queue_.begin(), queue_.end(), socket), queue_.end());
}

std::vector<uintptr_t> WriteNotices::take() {
  std::vector<uintptr_t> out;
  out.swap(queue_);
  return out;
}

PollReport poll_socket(SocketFlags& flags, bool readable, bool stream, unsigned long waiting) {
  PollReport report;
  if (!readable) return report;
  if (waiting == 0) {
    // A stream socket readable with nothing waiting has been closed by the peer; a
    // datagram socket may hold an empty datagram, which is still an arrival.
    if (stream) {
      report.closed = !flags.closed_reported;
      flags.closed_reported = true;
      return report;
    }
  }
  report.readable = !flags.readable_reported;
  flags.readable_reported = true;
  return report;
}

}  // namespace kz::sockets
