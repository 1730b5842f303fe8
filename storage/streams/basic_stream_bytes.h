#pragma once
// The typed format's byte stream over any IBasicStream, the module's own or a script's.
#include <windows.h>

#include "kzcore.h"
#include "storage/streams/byte_stream.h"

namespace kz {

class BasicStreamBytes : public streams::ByteStream {
 public:
  explicit BasicStreamBytes(IBasicStream* stream) : stream_(stream) {}
  streams::Status read(void* out, uint32_t size) override;
  streams::Status write(const void* in, uint32_t size) override;

 private:
  IBasicStream* stream_;
};

}  // namespace kz
