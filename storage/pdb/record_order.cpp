/*
 * Decodes record fields in place and uses the resulting keys to compare records, to find the first
 * one equal to a value, and to sort. FieldReader makes a FieldKey from a record, and
 * compare_field_keys orders two keys by type. Finding can scan raw bytes or text when the field
 * sits at a fixed offset; sorting collects the keys in SortKeys, orders small items and only then
 * moves the records. Text keys point into record bytes or the searched value, which must stay in
 * place meanwhile.
 */
#include "storage/pdb/record_order.h"

#include <cstring>

#include "storage/pdb/field_codec.h"

namespace kz::pdb {

namespace {

size_t text_length(const uint8_t* text, size_t room) {
  const void* nul = std::memchr(text, 0, room);
  return nul ? static_cast<size_t>(static_cast<const uint8_t*>(nul) - text) : room;
}

bool is_deleted(const RecordEntry& record) { return record.attributes & KZ_PDB_RECORD_DELETE; }

}  // namespace

FieldKey value_key(const FieldValue& value) {
  FieldKey key;
  if (value.text) {
    key.text = reinterpret_cast<const uint8_t*>(value.text->data());
    key.length = value.text->size();
  }
  key.integer = value.integer;
  key.real = value.real;
  return key;
}

// Adds up the sizes of the fields before this one; a fixed string of 20 adds 20. A field without a
// fixed size ends the sum early and leaves offset_ at kVariable, so key() asks the schema for each
// record. The schema is held by reference and must outlive the reader.
FieldReader::FieldReader(const Schema& schema, uint16_t field)
    : schema_(schema),
      field_(field),
      type_(schema.field(field).type),
      length_(schema.field(field).length),
      width_(fixed_field_size(type_)) {
  size_t offset = 0;
  for (uint16_t i = 0; i < field; ++i) {
    const FieldDescriptor& before = schema.field(i);
    size_t size = before.type == KZ_PDB_STRING_FIELD ? before.length : fixed_field_size(before.type);
    if (size == 0) return;  // a variable string: the offset differs by record
    offset += size;
  }
  offset_ = offset;
}

FieldKey FieldReader::key(const RecordEntry& record) const {
  FieldKey key;
  if (!record.data) return key;
  const uint8_t* data = record.data.data();
  size_t size = record.data.size();
  size_t offset = offset_ != kVariable ? offset_ : schema_.field_offset(data, size, field_);
  // Must come before the subtractions below, which would wrap for an offset past the end.
  if (offset > size) return key;
  if (type_ == KZ_PDB_STRING_FIELD) {
    if (length_ != 0 && length_ > size - offset) return key;
    key.text = data + offset;
    key.length = text_length(key.text, length_ != 0 ? length_ : size - offset);
    return key;
  }
  if (width_ == 0 || width_ > size - offset) return key;
  decode_number(type_, data + offset, key.integer, key.real);
  return key;
}

int RecordOrder::compare(const RecordEntry& first, const RecordEntry& second) const {
  if (is_deleted(first)) return 1;
  if (is_deleted(second)) return -1;
  for (uint16_t field : sort_fields_) {
    FieldReader reader(schema_, field);
    int result = compare_field_keys(reader.type(), reader.key(first), reader.key(second));
    if (result != 0) return result;
  }
  return 0;
}

int RecordOrder::compare_to_value(const RecordEntry& record, uint16_t field, const FieldValue& value) const {
  if (is_deleted(record)) return 1;
  FieldReader reader(schema_, field);
  return compare_field_keys(reader.type(), reader.key(record), value_key(value));
}

namespace {

// Integers are equal exactly when their stored bytes are: the scan compares
// bytes in place, `Width` at a time. A record too short for the field reads as 0.
template <size_t Width>
size_t find_stored_bytes(const std::vector<RecordEntry>& records, size_t offset, const uint8_t* wanted, bool zero) {
  uint8_t pattern[Width];
  std::memcpy(pattern, wanted, Width);
  for (size_t i = 0; i < records.size(); ++i) {
    const RecordEntry& record = records[i];
    const RecordBytes& data = record.data;
    bool fits = data && data.size() >= offset && data.size() - offset >= Width;
    // A search for 5 passes over a record too short for the field; a search for 0 accepts it.
    if (fits ? std::memcmp(data.data() + offset, pattern, Width) != 0 : !zero) continue;
    if (!(record.attributes & KZ_PDB_RECORD_DELETE)) return i;
  }
  return SIZE_MAX;
}

size_t find_stored_integer(const std::vector<RecordEntry>& records, uint16_t type, size_t offset,
                           const FieldValue& value) {
  uint8_t wanted[8];
  size_t width = encode_fixed(type, value, wanted);
  bool zero = value.integer == 0;
  switch (width) {
    case 1: return find_stored_bytes<1>(records, offset, wanted, zero);
    case 2: return find_stored_bytes<2>(records, offset, wanted, zero);
    case 4: return find_stored_bytes<4>(records, offset, wanted, zero);
    default: return find_stored_bytes<8>(records, offset, wanted, zero);
  }
}

// Strings at a fixed offset: each record's text is compared where it lies and
// only as far as its first difference.
size_t find_stored_text(const std::vector<RecordEntry>& records, size_t offset, uint16_t length,
                        const std::string& wanted) {
  const auto& fold = sorting::fold_table();
  const auto* want = reinterpret_cast<const uint8_t*>(wanted.data());
  size_t count = wanted.size();
  for (size_t i = 0; i < records.size(); ++i) {
    const RecordEntry& record = records[i];
    const RecordBytes& data = record.data;
    size_t room = 0;
    const uint8_t* text = nullptr;
    // A record that fails this keeps a null text with no room, so it equals only an empty search
    // text.
    if (data && data.size() >= offset && (length == 0 || data.size() - offset >= length)) {
      text = data.data() + offset;
      room = length != 0 ? length : data.size() - offset;
    }
    size_t k = 0;
    while (k < count && k < room && text[k] != 0 && fold[text[k]] == fold[want[k]]) ++k;
    // A match needs the wanted text used up and the stored text ending there. "Ann" matches a
    // stored "ann", but against "Anna" k stops at 3, before another letter, and the record is
    // passed over.
    if (k != count || (k < room && text[k] != 0)) continue;
    if (!(record.attributes & KZ_PDB_RECORD_DELETE)) return i;
  }
  return SIZE_MAX;
}

// Tells whether comparing stored bytes gives the same answer as comparing values. Booleans are
// left out because any two nonzero ones are equal, floating-point types because 0.0 and -0.0 are
// equal with different bytes. The value must also survive encoding and decoding: 300 would not
// come back from a single byte.
bool is_stored_integer(uint16_t type, const FieldValue& value) {
  if (type != KZ_PDB_BYTE_FIELD && type != KZ_PDB_INTEGER_FIELD && type != KZ_PDB_LONG_FIELD &&
      type != KZ_PDB_DATE_FIELD && type != KZ_PDB_CURRENCY_FIELD)
    return false;
  uint8_t stored[8];
  encode_fixed(type, value, stored);
  int64_t integer = 0;
  double real = 0;
  decode_number(type, stored, integer, real);
  return integer == value.integer;  // else the value is out of the field's range
}

}  // namespace

size_t find_first_equal(const std::vector<RecordEntry>& records, const Schema& schema, uint16_t field,
                        const FieldValue& value) {
  FieldReader reader(schema, field);
  std::optional<size_t> offset = reader.fixed_offset();
  if (offset && is_stored_integer(reader.type(), value))
    return find_stored_integer(records, reader.type(), *offset, value);
  if (offset && reader.type() == KZ_PDB_STRING_FIELD && value.text)
    return find_stored_text(records, *offset, schema.field(field).length, *value.text);
  // Takes what the quick scans cannot: fields behind a variable string, Booleans, floating-point
  // numbers, and integers the field cannot store, which are compared here in full 64 bits.
  FieldKey wanted = value_key(value);
  for (size_t i = 0; i < records.size(); ++i) {
    if (records[i].attributes & KZ_PDB_RECORD_DELETE) continue;
    if (compare_field_keys(reader.type(), reader.key(records[i]), wanted) == 0) return i;
  }
  return SIZE_MAX;
}

SortKeys::SortKeys(const Schema& schema, const std::vector<uint16_t>& sort_fields,
                   const std::vector<RecordEntry>& records) {
  std::vector<FieldReader> readers;
  for (uint16_t field : sort_fields) {
    readers.emplace_back(schema, field);
    types_.push_back(readers.back().type());
  }
  // Keys lie record by record: with two sort fields, the second key of record 3 is at 3 * 2 + 1 =
  // 7.
  keys_.reserve(records.size() * sort_fields.size());
  deleted_.reserve(records.size());
  for (const RecordEntry& record : records) {
    deleted_.push_back(is_deleted(record));
    for (const FieldReader& reader : readers) keys_.push_back(reader.key(record));
  }
}

int SortKeys::compare(uint32_t first, uint32_t second) const {
  // Two deleted records give 1 - 1 = 0, a single one gives 1 or -1, so swapping the arguments
  // flips the sign.
  if (deleted_[first] || deleted_[second]) return deleted_[first] - deleted_[second];
  size_t count = types_.size();
  for (size_t i = 0; i < count; ++i) {
    int result = compare_field_keys(types_[i], keys_[first * count + i], keys_[second * count + i]);
    if (result != 0) return result;
  }
  return 0;
}

void sort_records(std::vector<RecordEntry>& records, const Schema& schema, const std::vector<uint16_t>& fields) {
  // The first_type() and first_key() calls below need at least one field.
  if (fields.empty() || records.size() < 2) return;  // nothing to order by, or nothing to order
  SortKeys keys(schema, fields, records);
  // Each item carries its first key, so most comparisons touch nothing else.
  struct Item {
    FieldKey key;
    uint32_t index;
    bool deleted;
  };
  std::vector<Item> items(records.size());
  for (size_t i = 0; i < items.size(); ++i) {
    auto index = static_cast<uint32_t>(i);
    items[i] = {keys.first_key(index), index, keys.deleted(index)};
  }
  uint16_t type = keys.first_type();
  bool one_field = keys.field_count() == 1;
  bounded_quicksort(items, [&](const Item& first, const Item& second) {
    if (first.deleted || second.deleted) return first.deleted - second.deleted;
    int result = compare_field_keys(type, first.key, second.key);
    // A tie on the first key is final with one field; with more, SortKeys goes through the fields
    // in turn. Records equal in all of them end in no particular order, as the quicksort is not
    // stable.
    return result != 0 || one_field ? result : keys.compare(first.index, second.index);
  });
  std::vector<RecordEntry> sorted;
  sorted.reserve(records.size());
  for (const Item& item : items) sorted.push_back(std::move(records[item.index]));
  records.swap(sorted);
}

// Deleted records get no special place here. Entries are swapped directly, which moves their
// pointers and not the record bytes.
void sort_by_unique_id(std::vector<RecordEntry>& records) {
  bounded_quicksort(records, [](const RecordEntry& first, const RecordEntry& second) {
    return sorting::three_way(first.unique_id, second.unique_id);
  });
}

}  // namespace kz::pdb
