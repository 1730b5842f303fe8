/*
 * Holds zeroed VirtualAlloc pages, write-watched where the system allows it, so written can answer
 * from the system's record until forget_writes clears it.
 */
#include "graphics/image/watched_store.h"

namespace kz {

bool WatchedStore::allocate(size_t bytes) {
  reset();
  // VirtualAlloc refuses a size of zero.
  if (bytes == 0) bytes = 1;
  pages_.reset(VirtualAlloc(nullptr, bytes, MEM_RESERVE | MEM_COMMIT | MEM_WRITE_WATCH, PAGE_READWRITE));
  watched_ = static_cast<bool>(pages_);
  if (!pages_) pages_.reset(VirtualAlloc(nullptr, bytes, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE));
  bytes_ = pages_ ? bytes : 0;
  return static_cast<bool>(pages_);
}

void WatchedStore::reset() {
  pages_.reset();
  bytes_ = 0;
  watched_ = false;
}

bool WatchedStore::written() const {
  if (!watched_) return true;
  void* page = nullptr;  // one is enough to know
  ULONG_PTR count = 1;
  ULONG granularity = 0;
  // Flag 0 leaves the record as it is, so asking again gives the same answer.
  if (GetWriteWatch(0, pages_.get(), bytes_, &page, &count, &granularity) != 0) return true;
  return count != 0;
}

void WatchedStore::forget_writes() {
  if (watched_) ResetWriteWatch(pages_.get(), bytes_);
}

}  // namespace kz
