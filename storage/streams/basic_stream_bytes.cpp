#include "storage/streams/basic_stream_bytes.h"

#include <climits>

namespace kz {
namespace {

// The automation interface passes addresses and sizes as 32-bit longs.
long AddressArgument(const void* address) { return static_cast<long>(reinterpret_cast<INT_PTR>(address)); }

}  // namespace

streams::Status BasicStreamBytes::read(void* out, uint32_t size) {
  if (size > LONG_MAX) return streams::kInvalidArgument;
  return stream_->ReadBinary(AddressArgument(out), static_cast<long>(size));
}

streams::Status BasicStreamBytes::write(const void* in, uint32_t size) {
  if (size > LONG_MAX) return streams::kInvalidArgument;
  return stream_->WriteBinary(AddressArgument(in), static_cast<long>(size));
}

}  // namespace kz
