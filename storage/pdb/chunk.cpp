/*
 * Writes into a byte block within its bounds and resizes it at a chosen point.
 */
#include "storage/pdb/chunk.h"

#include <algorithm>
#include <cstring>

namespace kz::pdb {

bool Chunk::write(int64_t offset, const void* source, size_t length) {
  if (offset < 0 || length == 0) return false;
  auto start = static_cast<uint64_t>(offset);
  // The subtraction cannot wrap after the first test, while start + length could.
  if (start > bytes_.size() || length > bytes_.size() - start) return false;
  std::memcpy(bytes_.data() + start, source, length);
  return true;
}

void Chunk::resize_at(size_t at, size_t new_size) {
  at = std::min(at, bytes_.size());
  if (new_size > bytes_.size()) {
    bytes_.insert(bytes_.begin() + static_cast<std::ptrdiff_t>(at), new_size - bytes_.size(), 0);
  } else {
    // With 10 bytes, at 8 and a new size of 5, only 2 bytes can go here; the final resize cuts the
    // other 3.
    size_t removed = std::min(bytes_.size() - new_size, bytes_.size() - at);
    auto first = bytes_.begin() + static_cast<std::ptrdiff_t>(at);
    bytes_.erase(first, first + static_cast<std::ptrdiff_t>(removed));
    bytes_.resize(new_size);
  }
}

}  // namespace kz::pdb
