// Dotted IPv4 text from anywhere: parsing never reads past the text, and whatever parses
// formats back to the same address.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "devices/sockets/socket_rules.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  if (std::optional<uint32_t> address = kz::sockets::parse_dotted(text)) {
    std::optional<uint32_t> again = kz::sockets::parse_dotted(kz::sockets::format_dotted(*address));
    if (!again || *again != *address) std::abort();
  }
  return 0;
}
