#pragma once
// Bounds-checked reads of little- and big-endian integers from untrusted bytes.
#include <cstddef>
#include <cstdint>

namespace kz::loaders {

class ByteReader {
 public:
  ByteReader(const uint8_t* data, size_t size) : data_(data), size_(size) {}

  size_t size() const { return size_; }
  const uint8_t* data() const { return data_; }
  // True when [offset, offset + length) lies inside the data.
  bool has(uint64_t offset, uint64_t length) const { return offset <= size_ && length <= size_ - offset; }

  // Each read gives 0 outside the data; callers check has() where it matters.
  uint8_t u8(uint64_t offset) const { return has(offset, 1) ? data_[offset] : 0; }
  uint16_t le16(uint64_t offset) const {
    return has(offset, 2) ? static_cast<uint16_t>(data_[offset] | (data_[offset + 1] << 8)) : 0;
  }
  uint32_t le32(uint64_t offset) const {
    if (!has(offset, 4)) return 0;
    return data_[offset] | (data_[offset + 1] << 8) | (data_[offset + 2] << 16) |
           (static_cast<uint32_t>(data_[offset + 3]) << 24);
  }
  uint32_t be32(uint64_t offset) const {
    if (!has(offset, 4)) return 0;
    return (static_cast<uint32_t>(data_[offset]) << 24) | (data_[offset + 1] << 16) | (data_[offset + 2] << 8) |
           data_[offset + 3];
  }
  uint16_t be16(uint64_t offset) const {
    return has(offset, 2) ? static_cast<uint16_t>((data_[offset] << 8) | data_[offset + 1]) : 0;
  }

 private:
  const uint8_t* data_;
  size_t size_;
};

}  // namespace kz::loaders
