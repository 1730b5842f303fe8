#pragma once
// The seam between the typed format and whatever holds the bytes: a caller's
// memory block, a Win32 file handle or a script's own stream object.
#include <cstdint>

#include "storage/streams/stream_status.h"

namespace kz::streams {

class ByteStream {
 public:
  virtual ~ByteStream() = default;
  // Both move all `size` bytes or fail; a failure may leave part of them moved.
  virtual Status read(void* out, uint32_t size) = 0;
  virtual Status write(const void* in, uint32_t size) = 0;
};

}  // namespace kz::streams
