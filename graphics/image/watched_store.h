#pragma once
// The pixels of an image without a bitmap of its own (2 bits), in pages whose writes the
// system records: once their address has left the module, the image's 24-bit copy asks
// whether any page was written since it was made instead of comparing every byte.
#include <windows.h>
#include <cstddef>
#include <cstdint>

#include "module/unique.h"

namespace kz {

class WatchedStore {
 public:
  // bytes of zeros; false when there is no memory for them.
  bool allocate(size_t bytes);
  void reset();
  uint8_t* data() const { return static_cast<uint8_t*>(pages_.get()); }
  explicit operator bool() const { return static_cast<bool>(pages_); }

  // Whether a page may have been written since the last forget_writes: always, where the
  // system keeps no record for these pages.
  bool written() const;
  void forget_writes();

 private:
  UniqueVirtualMemory pages_;
  size_t bytes_ = 0;
  bool watched_ = false;
};

}  // namespace kz
