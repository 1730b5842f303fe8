#include "storage/streams/typed_table_codec.h"

#include <cstring>

namespace kz::streams {
namespace {

constexpr uint8_t kTypeMask = 0x7F;
constexpr uint8_t kItemBytes = 4;

TableItem DecodeItem(const uint8_t* bytes) {
  TableItem item;
  item.type = bytes[0];
  item.version = bytes[1];
  std::memcpy(&item.offset, bytes + 2, sizeof item.offset);
  return item;
}

// Version 0 moves every item. A version-specific item belongs to its one version
// only, also when the stored version is 128 or more.
bool PresentInVersion(uint8_t item_version, int32_t version) {
  if (version == 0) return true;
  if (item_version & TST_VERSION_SPECIFIC) return (item_version & kTypeMask) == version;
  return item_version <= version;
}

bool KnownType(uint8_t type) { return type >= TST_CLASS_BOOLEAN && type <= TST_CLASS_SINGLE; }

}  // namespace

Status TypedTableCodec::ReadTable(const uint8_t* items, uint32_t count, TableBases bases, int32_t version) {
  int32_t stored_version = 0;
  if (version != 0) {
    Status status = format_.ReadLong(stored_version);
    if (Failed(status)) return status;
  }
  return MoveItems(items, count, bases, stored_version, Direction::Read);
}

// The writer moves the same items a reader of this version moves, so that a
// version-specific item of another version cannot shift the items after it.
Status TypedTableCodec::WriteTable(const uint8_t* items, uint32_t count, TableBases bases, int32_t version) {
  if (version != 0) {
    Status status = format_.WriteLong(version);
    if (Failed(status)) return status;
  }
  return MoveItems(items, count, bases, version, Direction::Write);
}

Status TypedTableCodec::MoveItems(const uint8_t* items, uint32_t count, TableBases bases, int32_t version,
                                  Direction direction) {
  if (count > 0 && !items) return kNullPointer;
  for (uint32_t i = 0; i < count; ++i) {
    Status status = MoveItem(DecodeItem(items + i * kItemBytes), bases, version, direction);
    if (Failed(status)) return status;
  }
  return kOk;
}

Status TypedTableCodec::MoveItem(const TableItem& item, TableBases bases, int32_t version, Direction direction) {
  const uint8_t type = item.type & kTypeMask;
  if (!KnownType(type)) return kNotImplemented;
  if (!PresentInVersion(item.version, version)) return kOk;
  uint8_t* base = (item.type & TST_LOCAL_CONTEXT) ? bases.local_base : bases.class_base;
  if (!base) return kNullPointer;
  uint8_t* address = base + item.offset;
  return direction == Direction::Read ? ReadValue(type, address) : WriteValue(type, address);
}

template <typename T>
Status TypedTableCodec::ReadInto(Status (TypedStreamFormat::*read)(T&), uint8_t* address) {
  T value{};
  Status status = (format_.*read)(value);
  if (!Failed(status)) std::memcpy(address, &value, sizeof value);
  return status;
}

template <typename T>
Status TypedTableCodec::WriteFrom(Status (TypedStreamFormat::*write)(T), const uint8_t* address) {
  T value;
  std::memcpy(&value, address, sizeof value);
  return (format_.*write)(value);
}

Status TypedTableCodec::ReadValue(uint8_t type, uint8_t* address) {
  switch (type) {
    case TST_CLASS_BOOLEAN: return ReadInto(&TypedStreamFormat::ReadBoolean, address);
    case TST_CLASS_BYTE: return ReadInto(&TypedStreamFormat::ReadByte, address);
    case TST_CLASS_CURRENCY: return ReadInto(&TypedStreamFormat::ReadCurrency, address);
    case TST_CLASS_DOUBLE: return ReadInto(&TypedStreamFormat::ReadDouble, address);
    case TST_CLASS_INTEGER: return ReadInto(&TypedStreamFormat::ReadInteger, address);
    case TST_CLASS_LONG: return ReadInto(&TypedStreamFormat::ReadLong, address);
    case TST_CLASS_SINGLE: return ReadInto(&TypedStreamFormat::ReadSingle, address);
    case TST_CLASS_ISTRING: {
      StreamText text;
      Status status = format_.ReadString(text);
      return Failed(status) ? status : slots_.StoreText(address, text);
    }
    case TST_CLASS_IDATETIME: {
      StreamDateTime date;
      Status status = format_.ReadDateTime(date);
      return Failed(status) ? status : slots_.StoreDateTime(address, date);
    }
    default: return kNotImplemented;
  }
}

Status TypedTableCodec::WriteValue(uint8_t type, const uint8_t* address) {
  switch (type) {
    case TST_CLASS_BOOLEAN: return WriteFrom(&TypedStreamFormat::WriteBoolean, address);
    case TST_CLASS_BYTE: return WriteFrom(&TypedStreamFormat::WriteByte, address);
    case TST_CLASS_CURRENCY: return WriteFrom(&TypedStreamFormat::WriteCurrency, address);
    case TST_CLASS_DOUBLE: return WriteFrom(&TypedStreamFormat::WriteDouble, address);
    case TST_CLASS_INTEGER: return WriteFrom(&TypedStreamFormat::WriteInteger, address);
    case TST_CLASS_LONG: return WriteFrom(&TypedStreamFormat::WriteLong, address);
    case TST_CLASS_SINGLE: return WriteFrom(&TypedStreamFormat::WriteSingle, address);
    case TST_CLASS_ISTRING: {
      StreamText text;
      Status status = slots_.LoadText(address, text);
      return Failed(status) ? status : format_.WriteString(text);
    }
    case TST_CLASS_IDATETIME: {
      StreamDateTime date;
      Status status = slots_.LoadDateTime(address, date);
      return Failed(status) ? status : format_.WriteDateTime(date);
    }
    default: return kNotImplemented;
  }
}

}  // namespace kz::streams
