#pragma once
// A record's bytes: a slice of the block its database was read into, or a
// copy of its own once the record has been written. Opening a database so
// allocates nothing per record, and saving one whose records are unchanged
// writes their slices as they lie, in one piece.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace kz::pdb {

// Bytes to read, wherever they are kept.
class ByteView {
 public:
  ByteView(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  const uint8_t* data() const { return data_; }
  size_t size() const { return size_; }
  std::vector<uint8_t> bytes() const { return std::vector<uint8_t>(data_, data_ + size_); }

 private:
  const uint8_t* data_;
  size_t size_;
};

// Small, since a database holds up to 65,535 of them: a pointer and a size,
// with one bit that says whether the bytes are the record's own.
class RecordBytes {
 public:
  // None: an empty or erased record.
  RecordBytes() : size_(0), own_(false) {}
  // A slice of a block that outlives the record (its database's).
  RecordBytes(const uint8_t* slice, size_t size) : data_(slice), size_(static_cast<uint32_t>(size)), own_(false) {}
  // A copy of `bytes`, the record's own; throws std::bad_alloc when memory runs out.
  static RecordBytes copy_of(const uint8_t* bytes, size_t size);
  RecordBytes(RecordBytes&& other) noexcept : RecordBytes() { take(other); }
  RecordBytes& operator=(RecordBytes&& other) noexcept {
    if (this != &other) {
      release();
      take(other);
    }
    return *this;
  }
  RecordBytes(const RecordBytes&) = delete;
  RecordBytes& operator=(const RecordBytes&) = delete;
  ~RecordBytes() { release(); }

  explicit operator bool() const { return data_ != nullptr; }
  const uint8_t* data() const { return data_; }
  size_t size() const { return size_; }
  ByteView view() const { return ByteView(data_, size_); }
  void reset() { *this = RecordBytes(); }

 private:
  void take(RecordBytes& other) {
    data_ = other.data_;
    size_ = other.size_;
    own_ = other.own_;
    other.data_ = nullptr;
    other.size_ = 0;
    other.own_ = false;
  }
  void release() {
    if (own_) delete[] data_;
  }

  const uint8_t* data_ = nullptr;
  uint32_t size_ : 31;  // a record is far below 2 GB (the file's offsets are 32 bits)
  uint32_t own_ : 1;
};

inline RecordBytes RecordBytes::copy_of(const uint8_t* bytes, size_t size) {
  auto* own = new uint8_t[size > 0 ? size : 1];
  if (size > 0) std::memcpy(own, bytes, size);
  RecordBytes result(own, size);
  result.own_ = true;
  return result;
}

}  // namespace kz::pdb
