/*
 * Walks an array of item descriptors and moves each described value between table memory and the
 * stream. read_table and write_table settle the version, then share move_items and move_item,
 * which check the type, filter by version and work out the address. read_value and write_value
 * then pick the format method for the type. Plain values are copied as bytes, while strings and
 * date-times go through TableObjectSlots. The first error ends the walk, and items moved before it
 * are not undone.
 */
#include "storage/streams/typed_table_codec.h"

#include <cstring>

namespace kz::streams {
namespace {

constexpr uint8_t kTypeMask = 0x7F;
constexpr uint8_t kItemBytes = 4;

TableItem decode_item(const uint8_t* bytes) {
  TableItem item;
  item.type = bytes[0];
  item.version = bytes[1];
  // memcpy needs no alignment. The offset is in host order, unlike the stream's numbers: on a
  // little-endian host the bytes 08 00 10 00 describe a long at offset 16, present in every
  // version.
  std::memcpy(&item.offset, bytes + 2, sizeof item.offset);
  return item;
}

// Version 0 moves every item. A version-specific item belongs to its one version
// only, also when the stored version is 128 or more.
bool present_in_version(uint8_t item_version, int32_t version) {
  if (version == 0) return true;
  // Item version 130 is 128 + 2 and moves in version 2 alone, while a plain 2 moves in 2, 3 and
  // later. Stored version 130 does not match item version 130, since 130 & 0x7F gives 2.
  if (item_version & TST_VERSION_SPECIFIC) return (item_version & kTypeMask) == version;
  return item_version <= version;
}

bool known_type(uint8_t type) { return type >= TST_CLASS_BOOLEAN && type <= TST_CLASS_SINGLE; }

}  // namespace

Status TypedTableCodec::read_table(const uint8_t* items, uint32_t count, TableBases bases, int32_t version) {
  int32_t stored_version = 0;
  // The caller's version only tells whether a version was stored; the number read from the stream
  // then chooses the items.
  if (version != 0) {
    Status status = format_.read_long(stored_version);
    if (failed(status)) return status;
  }
  return move_items(items, count, bases, stored_version, Direction::Read);
}

// The writer moves the same items a reader of this version moves, so that a
// version-specific item of another version cannot shift the items after it.
Status TypedTableCodec::write_table(const uint8_t* items, uint32_t count, TableBases bases, int32_t version) {
  // Version 0 writes no header, so the reader must pass 0 too, or it would take the first value
  // for a version.
  if (version != 0) {
    Status status = format_.write_long(version);
    if (failed(status)) return status;
  }
  return move_items(items, count, bases, version, Direction::Write);
}

Status TypedTableCodec::move_items(const uint8_t* items, uint32_t count, TableBases bases, int32_t version,
                                   Direction direction) {
  if (count > 0 && !items) return kNullPointer;
  for (uint32_t i = 0; i < count; ++i) {
    Status status = move_item(decode_item(items + i * kItemBytes), bases, version, direction);
    if (failed(status)) return status;
  }
  return kOk;
}

Status TypedTableCodec::move_item(const TableItem& item, TableBases bases, int32_t version, Direction direction) {
  const uint8_t type = item.type & kTypeMask;
  // The type is checked before the version, so an unknown type stops the table even where the item
  // would be skipped.
  if (!known_type(type)) return kNotImplemented;
  // A skipped item counts as success, leaves its memory alone and does not need a base.
  if (!present_in_version(item.version, version)) return kOk;
  // Bit 7 picks the base: type 136 is 128 + 8, a long at the local base.
  uint8_t* base = (item.type & TST_LOCAL_CONTEXT) ? bases.local_base : bases.class_base;
  if (!base) return kNullPointer;
  uint8_t* address = base + item.offset;
  return direction == Direction::Read ? read_value(type, address) : write_value(type, address);
}

template <typename T>
Status TypedTableCodec::read_into(Status (TypedStreamFormat::*read)(T&), uint8_t* address) {
  T value{};
  Status status = (format_.*read)(value);
  // The byte copy works at any alignment, and a failed read leaves the table memory unchanged.
  if (!failed(status)) std::memcpy(address, &value, sizeof value);
  return status;
}

template <typename T>
Status TypedTableCodec::write_from(Status (TypedStreamFormat::*write)(T), const uint8_t* address) {
  T value;
  std::memcpy(&value, address, sizeof value);
  return (format_.*write)(value);
}

Status TypedTableCodec::read_value(uint8_t type, uint8_t* address) {
  switch (type) {
    case TST_CLASS_BOOLEAN: return read_into(&TypedStreamFormat::read_boolean, address);
    case TST_CLASS_BYTE: return read_into(&TypedStreamFormat::read_byte, address);
    case TST_CLASS_CURRENCY: return read_into(&TypedStreamFormat::read_currency, address);
    case TST_CLASS_DOUBLE: return read_into(&TypedStreamFormat::read_double, address);
    case TST_CLASS_INTEGER: return read_into(&TypedStreamFormat::read_integer, address);
    case TST_CLASS_LONG: return read_into(&TypedStreamFormat::read_long, address);
    case TST_CLASS_SINGLE: return read_into(&TypedStreamFormat::read_single, address);
    case TST_CLASS_ISTRING: {
      StreamText text;
      Status status = format_.read_string(text);
      // The host object is replaced only after the whole text has been read.
      return failed(status) ? status : slots_.store_text(address, text);
    }
    case TST_CLASS_IDATETIME: {
      StreamDateTime date;
      Status status = format_.read_date_time(date);
      return failed(status) ? status : slots_.store_date_time(address, date);
    }
    default: return kNotImplemented;
  }
}

Status TypedTableCodec::write_value(uint8_t type, const uint8_t* address) {
  switch (type) {
    case TST_CLASS_BOOLEAN: return write_from(&TypedStreamFormat::write_boolean, address);
    case TST_CLASS_BYTE: return write_from(&TypedStreamFormat::write_byte, address);
    case TST_CLASS_CURRENCY: return write_from(&TypedStreamFormat::write_currency, address);
    case TST_CLASS_DOUBLE: return write_from(&TypedStreamFormat::write_double, address);
    case TST_CLASS_INTEGER: return write_from(&TypedStreamFormat::write_integer, address);
    case TST_CLASS_LONG: return write_from(&TypedStreamFormat::write_long, address);
    case TST_CLASS_SINGLE: return write_from(&TypedStreamFormat::write_single, address);
    case TST_CLASS_ISTRING: {
      StreamText text;
      // The object is loaded first, so a failed load puts nothing on the stream for this item.
      Status status = slots_.load_text(address, text);
      return failed(status) ? status : format_.write_string(text);
    }
    case TST_CLASS_IDATETIME: {
      StreamDateTime date;
      Status status = slots_.load_date_time(address, date);
      return failed(status) ? status : format_.write_date_time(date);
    }
    default: return kNotImplemented;
  }
}

}  // namespace kz::streams
