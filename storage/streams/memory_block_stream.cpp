#include "storage/streams/memory_block_stream.h"

#include <cstring>

namespace kz::streams {

MemoryBlockStream::MemoryBlockStream(uint8_t* start, uint32_t size, BlockAccess access)
    : start_(start), size_(start ? size : 0), access_(access) {}

Status MemoryBlockStream::read(void* out, uint32_t size) {
  if (!fits(size)) return kEndOfStreamError;
  if (size == 0) return kOk;
  if (!out) return kNullPointer;
  std::memcpy(out, start_ + position_, size);
  position_ += size;
  return kOk;
}

Status MemoryBlockStream::write(const void* in, uint32_t size) {
  if (read_only()) return kStreamTransferError;
  // A write that would run past the block is refused whole, so memory beyond the
  // caller's block is never touched.
  if (!fits(size)) return kEndOfStreamError;
  if (size == 0) return kOk;
  if (!in) return kNullPointer;
  std::memcpy(start_ + position_, in, size);
  position_ += size;
  return kOk;
}

Status MemoryBlockStream::seek(int64_t position) {
  if (position < 0 || position > size_) return kInvalidArgument;
  position_ = static_cast<uint32_t>(position);
  return kOk;
}

}  // namespace kz::streams
