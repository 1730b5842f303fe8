#pragma once
// A byte stream over a fixed block of the caller's memory. The block is neither
// owned nor grown: reads and writes stop at its end.
#include <cstdint>

#include "storage/streams/byte_stream.h"

namespace kz::streams {

enum class BlockAccess : uint8_t { ReadWrite, ReadOnly };

class MemoryBlockStream : public ByteStream {
 public:
  MemoryBlockStream(uint8_t* start, uint32_t size, BlockAccess access);

  Status read(void* out, uint32_t size) override;
  Status write(const void* in, uint32_t size) override;
  Status seek(int64_t position);

  uint32_t size() const { return size_; }
  uint32_t position() const { return position_; }
  bool at_end() const { return position_ == size_; }
  bool read_only() const { return access_ == BlockAccess::ReadOnly; }

 private:
  bool fits(uint32_t size) const { return !at_end() && size <= size_ - position_; }

  uint8_t* start_;
  uint32_t size_;
  uint32_t position_ = 0;
  BlockAccess access_;
};

}  // namespace kz::streams
