#pragma once
// A sized block of record or info bytes. Writes are checked against its size and
// never partly done; resizing opens or closes a gap at a chosen point.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace kz::pdb {

class Chunk {
 public:
  explicit Chunk(size_t size) : bytes_(size, 0) {}
  Chunk(const uint8_t* data, size_t size) : bytes_(data, data + size) {}

  size_t size() const { return bytes_.size(); }
  const uint8_t* data() const { return bytes_.data(); }
  uint8_t* data() { return bytes_.data(); }
  const std::vector<uint8_t>& bytes() const { return bytes_; }

  // Fails unless 0 <= offset, 0 < length and offset + length <= size.
  bool write(int64_t offset, const void* source, size_t length);
  // Growing inserts zero bytes at `at`; shrinking removes bytes starting at `at`.
  void resize_at(size_t at, size_t new_size);

 private:
  std::vector<uint8_t> bytes_;
};

}  // namespace kz::pdb
