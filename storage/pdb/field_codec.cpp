/*
 * Moves field values between a record's big-endian bytes and FieldValue. One table, indexed by
 * field type code, supplies the sizes and names that the size, decode and encode functions rely
 * on. Reading loads the raw bits at the type's width, then either copies them into a float or
 * double or widens them to a 64-bit integer with the sign the type calls for; writing goes the
 * other way and keeps the low bytes. Strings have no fixed width, so stored_field_size and
 * decode_field handle them apart, from the declared length or the NUL.
 */
#include "storage/pdb/field_codec.h"

#include <algorithm>
#include <cstring>

#include "storage/big_endian.h"

namespace kz::pdb {

namespace {

struct FieldTypeInfo {
  uint16_t type;
  size_t size;
  const char* name;
};

// Rows are picked by position, so they must stand in the order of the type codes, with one for
// each code below KZ_PDB_LAST_FIELD. Size 0 marks a type without a fixed width, which decode_field
// relies on.
const FieldTypeInfo kTypes[] = {
    {KZ_PDB_INVALID_FIELD, 0, "Unknown"},   {KZ_PDB_BYTE_FIELD, 1, "Byte"},    {KZ_PDB_INTEGER_FIELD, 2, "Int"},
    {KZ_PDB_LONG_FIELD, 4, "Long"},         {KZ_PDB_FLOAT_FIELD, 4, "Single"}, {KZ_PDB_STRING_FIELD, 0, "String"},
    {KZ_PDB_BOOLEAN_FIELD, 1, "Boolean"},   {KZ_PDB_DATE_FIELD, 4, "Date"},    {KZ_PDB_DOUBLE_FIELD, 8, "Double"},
    {KZ_PDB_CURRENCY_FIELD, 8, "Currency"},
};

// An invalid code falls back to row 0, so it gets size 0 and the name "Unknown" instead of an
// index past the table.
const FieldTypeInfo& info(uint16_t type) { return kTypes[is_valid_field_type(type) ? type : 0]; }

// Width of the integer-like field types between which reads convert exactly.
size_t integer_width(uint16_t type) {
  switch (type) {
    case KZ_PDB_BYTE_FIELD:
    case KZ_PDB_BOOLEAN_FIELD: return 1;
    case KZ_PDB_INTEGER_FIELD: return 2;
    case KZ_PDB_LONG_FIELD:
    case KZ_PDB_DATE_FIELD: return 4;
    // Currency lands here too although it is held as an integer, so convert_exact refuses it along
    // with single, double and string.
    default: return 0;
  }
}

// Shifting a 64-bit value by 64 is undefined, hence the separate case for width 8. Width 2 gives
// 0xFFFF.
uint64_t width_mask(size_t width) { return width >= 8 ? ~0ull : (1ull << (8 * width)) - 1; }

// Widens stored bits to 64 bits. At width 2, 0xFFFE becomes -2 when signed and 65534 when not.
// One-byte values stay 0 to 255 whatever the flag says, and at width 8 the final cast alone
// carries the sign.
int64_t from_bits(uint64_t bits, size_t width, bool is_signed) {
  bits &= width_mask(width);
  if (width == 2 && is_signed) return static_cast<int16_t>(bits);
  if (width == 4 && is_signed) return static_cast<int32_t>(bits);
  return static_cast<int64_t>(bits);
}

// Never looks past `room`, so text without a NUL counts as filling all of it.
size_t text_length(const uint8_t* text, size_t room) {
  const void* nul = std::memchr(text, 0, room);
  return nul ? static_cast<size_t>(static_cast<const uint8_t*>(nul) - text) : room;
}

// Dates are left out on purpose of range: 0xFFFFFFFF in a Date field reads as 4294967295, in a
// Long field as -1.
bool is_signed_field(uint16_t type) {
  return type == KZ_PDB_INTEGER_FIELD || type == KZ_PDB_LONG_FIELD || type == KZ_PDB_CURRENCY_FIELD;
}

uint64_t load_bits(const uint8_t* at, size_t width) {
  switch (width) {
    case 1: return at[0];
    case 2: return load_u16(at);
    case 4: return load_u32(at);
    // Any width but 1, 2 and 4 reads eight bytes, so a width of 0 must be turned away before the
    // call, as decode_field does.
    default: return load_u64(at);
  }
}

// The casts drop the high bytes without a range check: 300 stored at width 1 becomes 44.
void store_bits(uint8_t* at, size_t width, uint64_t bits) {
  switch (width) {
    case 1: at[0] = static_cast<uint8_t>(bits); break;
    case 2: store_u16(at, static_cast<uint16_t>(bits)); break;
    case 4: store_u32(at, static_cast<uint32_t>(bits)); break;
    default: store_u64(at, bits); break;
  }
}

}  // namespace

// Takes 32 bits so that a wide code can be tested before it is narrowed: 0x10001 is refused here,
// while cut to 16 bits it would pass as 1.
bool is_valid_field_type(uint32_t type) { return type > KZ_PDB_INVALID_FIELD && type < KZ_PDB_LAST_FIELD; }

size_t fixed_field_size(uint16_t type) { return info(type).size; }

uint16_t default_field_length(uint16_t type) {
  // Even an empty string without a declared length takes one byte, its NUL.
  if (type == KZ_PDB_STRING_FIELD) return 1;
  return static_cast<uint16_t>(fixed_field_size(type));
}

uint16_t field_type_of(ValueType type) {
  switch (type) {
    case ValueType::Integer: return KZ_PDB_INTEGER_FIELD;
    case ValueType::Long: return KZ_PDB_LONG_FIELD;
    case ValueType::Single: return KZ_PDB_FLOAT_FIELD;
    case ValueType::String: return KZ_PDB_STRING_FIELD;
    case ValueType::Boolean: return KZ_PDB_BOOLEAN_FIELD;
    case ValueType::Date: return KZ_PDB_DATE_FIELD;
    case ValueType::Double: return KZ_PDB_DOUBLE_FIELD;
    case ValueType::Currency: return KZ_PDB_CURRENCY_FIELD;
    // Both byte types share one field type, so a SignedByte comes back from value_type_of as Byte.
    case ValueType::SignedByte:
    case ValueType::Byte: return KZ_PDB_BYTE_FIELD;
    default: return KZ_PDB_INVALID_FIELD;
  }
}

ValueType value_type_of(uint16_t field_type) {
  switch (field_type) {
    case KZ_PDB_BYTE_FIELD: return ValueType::Byte;
    case KZ_PDB_INTEGER_FIELD: return ValueType::Integer;
    case KZ_PDB_LONG_FIELD: return ValueType::Long;
    case KZ_PDB_FLOAT_FIELD: return ValueType::Single;
    case KZ_PDB_STRING_FIELD: return ValueType::String;
    case KZ_PDB_BOOLEAN_FIELD: return ValueType::Boolean;
    case KZ_PDB_DATE_FIELD: return ValueType::Date;
    case KZ_PDB_DOUBLE_FIELD: return ValueType::Double;
    case KZ_PDB_CURRENCY_FIELD: return ValueType::Currency;
    default: return ValueType::Empty;
  }
}

const char* field_type_name(uint16_t type) { return info(type).name; }

uint16_t field_type_from_keyword(const std::string& keyword) {
  static const struct {
    const char* keyword;
    uint16_t type;
  } kKeywords[] = {{"byte", KZ_PDB_BYTE_FIELD},       {"integer", KZ_PDB_INTEGER_FIELD},
                   {"long", KZ_PDB_LONG_FIELD},       {"float", KZ_PDB_FLOAT_FIELD},
                   {"single", KZ_PDB_FLOAT_FIELD},    {"string", KZ_PDB_STRING_FIELD},
                   {"boolean", KZ_PDB_BOOLEAN_FIELD}, {"date", KZ_PDB_DATE_FIELD},
                   {"double", KZ_PDB_DOUBLE_FIELD},   {"currency", KZ_PDB_CURRENCY_FIELD}};
  std::string lower(keyword);
  // Folds only A to Z, so the match does not depend on the locale and bytes above 127 stay as they
  // are.
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; });
  for (const auto& entry : kKeywords)
    if (lower == entry.keyword) return entry.type;
  return KZ_PDB_INVALID_FIELD;
}

size_t stored_field_size(uint16_t type, uint16_t length, const uint8_t* record, size_t size, size_t offset) {
  if (type != KZ_PDB_STRING_FIELD) return fixed_field_size(type);
  // The declared length counts even when the record ends sooner; decode_field is what checks the
  // fit.
  if (length != 0) return length;
  // Also keeps `size - offset` below from wrapping around.
  if (offset >= size) return 1;
  size_t text = text_length(record + offset, size - offset);
  // With 10 bytes left, "abc" and its NUL take 4; text with no NUL takes 10, not 11.
  return text < size - offset ? text + 1 : text;
}

bool decode_field(uint16_t type, uint16_t length, const uint8_t* record, size_t size, size_t offset,
                  FieldValue& value) {
  // An offset equal to `size` passes: a string of length 0 there reads as empty text, while
  // fixed-size types fail the width test below.
  if (offset > size) return false;
  if (type == KZ_PDB_STRING_FIELD) {
    size_t room = length != 0 ? std::min<size_t>(length, size - offset) : size - offset;
    // A fixed string must fit whole, even if its NUL comes early. With length 8, "abc" followed by
    // a NUL reads as "abc", but all 8 bytes must be in the record.
    if (length != 0 && offset + length > size) return false;
    const auto* text = reinterpret_cast<const char*>(record + offset);
    value = FieldValue::of_text(std::string(text, text_length(record + offset, room)));
    return true;
  }
  size_t width = fixed_field_size(type);
  // Width 0 means an invalid type, which load_bits would otherwise read as eight bytes.
  if (width == 0 || width > size - offset) return false;
  int64_t integer = 0;
  double real = 0;
  decode_number(type, record + offset, integer, real);
  if (type == KZ_PDB_FLOAT_FIELD || type == KZ_PDB_DOUBLE_FIELD)
    value = FieldValue::of_real(value_type_of(type), real);
  else
    value = FieldValue::of_integer(value_type_of(type), integer);
  return true;
}

// Sets just one of the two outputs and leaves the other untouched, so callers that use both must
// initialise them first.
void decode_number(uint16_t type, const uint8_t* at, int64_t& integer, double& real) {
  size_t width = fixed_field_size(type);
  uint64_t bits = load_bits(at, width);
  if (type == KZ_PDB_FLOAT_FIELD) {
    auto raw = static_cast<uint32_t>(bits);
    float single;
    // Copies the bit pattern, not the number: 0x3F800000 becomes 1.0.
    std::memcpy(&single, &raw, sizeof single);
    real = single;
  } else if (type == KZ_PDB_DOUBLE_FIELD) {
    std::memcpy(&real, &bits, sizeof real);
  } else {
    integer = from_bits(bits, width, is_signed_field(type));
  }
}

// The field type, not value.type, decides whether `real` or `integer` is read, so the caller must
// have filled the right one. Integers are not range-checked: 70000 written to an Integer field is
// stored as 4464. `out` needs room for the type's full width.
size_t encode_fixed(uint16_t type, const FieldValue& value, uint8_t* out) {
  size_t width = fixed_field_size(type);
  uint64_t bits = static_cast<uint64_t>(value.integer);
  if (type == KZ_PDB_FLOAT_FIELD) {
    auto real = static_cast<float>(value.real);
    uint32_t raw;
    std::memcpy(&raw, &real, sizeof raw);
    bits = raw;
  } else if (type == KZ_PDB_DOUBLE_FIELD) {
    std::memcpy(&bits, &value.real, sizeof bits);
  }
  store_bits(out, width, bits);
  return width;
}

std::optional<FieldValue> convert_exact(const FieldValue& value, uint16_t from, ValueType wanted) {
  uint16_t to = field_type_of(wanted);
  size_t width = integer_width(from);
  // Without the zero test, two types that both have no integer width, such as single and double,
  // would count as equal.
  if (width == 0 || width != integer_width(to)) return std::nullopt;
  // The target type decides the sign: a Long of -1 becomes the Date 4294967295, and converting
  // that back gives -1.
  return FieldValue::of_integer(wanted, from_bits(static_cast<uint64_t>(value.integer), width, is_signed_field(to)));
}

}  // namespace kz::pdb
