#include "storage/pdb/record_order.h"

#include <array>
#include <cstring>

#include "storage/pdb/field_codec.h"

namespace kz::pdb {

namespace {

const std::array<uint8_t, 256>& fold_table() {
  static const std::array<uint8_t, 256> table = [] {
    std::array<uint8_t, 256> values{};
    for (int i = 0; i < 256; ++i) values[i] = static_cast<uint8_t>(i >= 'A' && i <= 'Z' ? i + 32 : i);
    return values;
  }();
  return table;
}

int compare_text(const uint8_t* first, size_t first_length, const uint8_t* second, size_t second_length) {
  const auto& fold = fold_table();
  size_t common = std::min(first_length, second_length);
  for (size_t i = 0; i < common; ++i) {
    int difference = fold[first[i]] - fold[second[i]];
    if (difference != 0) return difference;
  }
  return first_length < second_length ? -1 : first_length > second_length ? 1 : 0;
}

template <typename T>
int three_way(T first, T second) {
  return first < second ? -1 : second < first ? 1 : 0;
}

size_t text_length(const uint8_t* text, size_t room) {
  const void* nul = std::memchr(text, 0, room);
  return nul ? static_cast<size_t>(static_cast<const uint8_t*>(nul) - text) : room;
}

bool is_deleted(const RecordEntry& record) { return record.attributes & KZ_PDB_RECORD_DELETE; }

FieldKey key_of_value(const FieldValue& value) {
  FieldKey key;
  if (value.text) {
    key.text = reinterpret_cast<const uint8_t*>(value.text->data());
    key.length = value.text->size();
  }
  key.integer = value.integer;
  key.real = value.real;
  return key;
}

}  // namespace

FieldKey field_key(const Schema& schema, const RecordEntry& record, uint16_t field) {
  FieldKey key;
  if (!record.data) return key;
  const FieldDescriptor& descriptor = schema.field(field);
  const uint8_t* data = record.data->data();
  size_t size = record.data->size();
  size_t offset = schema.field_offset(data, size, field);
  if (descriptor.type == KZ_PDB_STRING_FIELD) {
    if (offset > size || (descriptor.length != 0 && descriptor.length > size - offset)) return key;
    key.text = data + offset;
    key.length = text_length(key.text, descriptor.length != 0 ? descriptor.length : size - offset);
    return key;
  }
  FieldValue value;  // holds no text: decoding it allocates nothing
  if (decode_field(descriptor.type, descriptor.length, data, size, offset, value)) {
    key.integer = value.integer;
    key.real = value.real;
  }
  return key;
}

int compare_field_keys(uint16_t type, const FieldKey& first, const FieldKey& second) {
  switch (type) {
    case KZ_PDB_STRING_FIELD: return compare_text(first.text, first.length, second.text, second.length);
    case KZ_PDB_FLOAT_FIELD:
    case KZ_PDB_DOUBLE_FIELD: return three_way(first.real, second.real);
    case KZ_PDB_BOOLEAN_FIELD:
      if (first.integer != 0 && second.integer != 0) return 0;
      return static_cast<int>(first.integer - second.integer);
    default: return three_way(first.integer, second.integer);
  }
}

int RecordOrder::compare(const RecordEntry& first, const RecordEntry& second) const {
  if (is_deleted(first)) return 1;
  if (is_deleted(second)) return -1;
  for (uint16_t field : sort_fields_) {
    int result = compare_field_keys(schema_.field(field).type, field_key(schema_, first, field),
                                    field_key(schema_, second, field));
    if (result != 0) return result;
  }
  return 0;
}

int RecordOrder::compare_to_value(const RecordEntry& record, uint16_t field,
                                  const FieldValue& value) const {
  if (is_deleted(record)) return 1;
  return compare_field_keys(schema_.field(field).type, field_key(schema_, record, field),
                            key_of_value(value));
}

SortKeys::SortKeys(const Schema& schema, const std::vector<uint16_t>& sort_fields,
                   const std::vector<RecordEntry>& records) {
  for (uint16_t field : sort_fields) types_.push_back(schema.field(field).type);
  keys_.reserve(records.size() * sort_fields.size());
  deleted_.reserve(records.size());
  for (const RecordEntry& record : records) {
    deleted_.push_back(is_deleted(record));
    for (uint16_t field : sort_fields) keys_.push_back(field_key(schema, record, field));
  }
}

int SortKeys::compare(uint32_t first, uint32_t second) const {
  if (deleted_[first] || deleted_[second]) return deleted_[first] - deleted_[second];
  size_t count = types_.size();
  for (size_t i = 0; i < count; ++i) {
    int result = compare_field_keys(types_[i], keys_[first * count + i], keys_[second * count + i]);
    if (result != 0) return result;
  }
  return 0;
}

void sort_records(std::vector<RecordEntry>& records, const Schema& schema,
                  const std::vector<uint16_t>& fields) {
  SortKeys keys(schema, fields, records);
  std::vector<uint32_t> order(records.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = static_cast<uint32_t>(i);
  bounded_quicksort(order, [&keys](uint32_t first, uint32_t second) { return keys.compare(first, second); });
  std::vector<RecordEntry> sorted;
  sorted.reserve(records.size());
  for (uint32_t index : order) sorted.push_back(std::move(records[index]));
  records.swap(sorted);
}

void sort_by_unique_id(std::vector<RecordEntry>& records) {
  bounded_quicksort(records, [](const RecordEntry& first, const RecordEntry& second) {
    return three_way(first.unique_id, second.unique_id);
  });
}

}  // namespace kz::pdb
