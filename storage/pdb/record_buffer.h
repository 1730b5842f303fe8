#pragma once
// The caller's structure that read_record, write_record and bulk_read fill or
// take, laid out like a Visual Basic user-defined type.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "storage/pdb/schema.h"

namespace kz::pdb {

// Device: Booleans take 1 byte, strings and dates are run-time object references.
// Desktop: Booleans take 2 bytes, strings are automation strings, dates 8-byte
// automation dates.
enum class BufferLayout : uint8_t { Device, Desktop };

// Supplied by the manager: strings and dates cross the buffer as objects of the
// host run-time or of automation, which the engine does not know.
class RecordBufferConverter {
 public:
  virtual ~RecordBufferConverter() = default;
  virtual bool store_string(void* member, const std::string& text, BufferLayout layout) = 0;
  virtual bool load_string(const void* member, BufferLayout layout, std::string& text) = 0;
  virtual bool store_date(void* member, uint32_t palm_seconds, BufferLayout layout) = 0;
  virtual bool load_date(const void* member, BufferLayout layout, uint32_t& palm_seconds) = 0;
};

class RecordBufferLayout {
 public:
  // Fails when a field type is outside 1..9.
  static bool compute(const Schema& schema, BufferLayout layout, RecordBufferLayout& result);

  size_t member_offset(size_t field) const { return offsets_[field]; }
  size_t structure_size() const { return size_; }

 private:
  std::vector<size_t> offsets_;
  size_t size_ = 0;
};

}  // namespace kz::pdb
