#pragma once
// Moves a group of values between the stream and memory, as described by an
// array of 4-byte items: type, item version, 16-bit offset from a base address.
#include <cstdint>

#include "storage/streams/table_object_slots.h"
#include "storage/streams/typed_stream_format.h"

namespace kz::streams {

struct TableItem {
  uint8_t type;     // bits 0-6 the value type, bit 7 the local base
  uint8_t version;  // 0 always, n from version n on, 128 + n only in version n
  uint16_t offset;  // host order
};

struct TableBases {
  uint8_t* class_base;
  uint8_t* local_base;
};

class TypedTableCodec {
 public:
  TypedTableCodec(TypedStreamFormat& format, TableObjectSlots& slots) : format_(format), slots_(slots) {}

  // A non-zero version is stored as a long before the items, and only the items
  // present in the stored version are moved.
  Status read_table(const uint8_t* items, uint32_t count, TableBases bases, int32_t version);
  Status write_table(const uint8_t* items, uint32_t count, TableBases bases, int32_t version);

 private:
  enum class Direction { Read, Write };

  Status move_items(const uint8_t* items, uint32_t count, TableBases bases, int32_t version, Direction direction);
  Status move_item(const TableItem& item, TableBases bases, int32_t version, Direction direction);
  Status read_value(uint8_t type, uint8_t* address);
  Status write_value(uint8_t type, const uint8_t* address);
  template <typename T>
  Status read_into(Status (TypedStreamFormat::*read)(T&), uint8_t* address);
  template <typename T>
  Status write_from(Status (TypedStreamFormat::*write)(T), const uint8_t* address);

  TypedStreamFormat& format_;
  TableObjectSlots& slots_;
};

}  // namespace kz::streams
