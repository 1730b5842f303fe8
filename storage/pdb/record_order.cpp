#include "storage/pdb/record_order.h"

#include <utility>

#include "storage/pdb/field_codec.h"

namespace kz::pdb {

namespace {

constexpr std::ptrdiff_t kSelectionRange = 8;

uint8_t fold(char c) {
  auto byte = static_cast<uint8_t>(c);
  return byte >= 'A' && byte <= 'Z' ? static_cast<uint8_t>(byte + 32) : byte;
}

int compare_text(const std::string& first, const std::string& second) {
  size_t common = std::min(first.size(), second.size());
  for (size_t i = 0; i < common; ++i) {
    int difference = fold(first[i]) - fold(second[i]);
    if (difference != 0) return difference;
  }
  return first.size() < second.size() ? -1 : first.size() > second.size() ? 1 : 0;
}

template <typename T>
int three_way(T first, T second) {
  return first < second ? -1 : second < first ? 1 : 0;
}

int compare_values(uint16_t type, const FieldValue& first, const FieldValue& second) {
  switch (type) {
    case KZ_PDB_STRING_FIELD: return compare_text(first.text.value_or(""), second.text.value_or(""));
    case KZ_PDB_FLOAT_FIELD:
    case KZ_PDB_DOUBLE_FIELD: return three_way(first.real, second.real);
    case KZ_PDB_BOOLEAN_FIELD:
      if (first.integer != 0 && second.integer != 0) return 0;
      return static_cast<int>(first.integer - second.integer);
    default: return three_way(first.integer, second.integer);
  }
}

bool is_deleted(const RecordEntry& record) { return record.attributes & KZ_PDB_RECORD_DELETE; }

void selection_sort(std::vector<RecordEntry>& records, std::ptrdiff_t low, std::ptrdiff_t high,
                    const RecordCompare& compare) {
  for (std::ptrdiff_t i = low; i < high; ++i) {
    std::ptrdiff_t smallest = i;
    for (std::ptrdiff_t j = i + 1; j <= high; ++j)
      if (compare(records[j], records[smallest]) < 0) smallest = j;
    if (smallest != i) std::swap(records[i], records[smallest]);
  }
}

// Leaves the pivot at the returned index, lesser-or-equal entries before it and
// greater-or-equal after; equal keys stop both scans so runs of them split evenly.
std::ptrdiff_t partition(std::vector<RecordEntry>& records, std::ptrdiff_t low, std::ptrdiff_t high,
                         const RecordCompare& compare) {
  std::swap(records[low], records[low + (high - low) / 2]);
  std::ptrdiff_t i = low + 1;
  std::ptrdiff_t j = high;
  while (true) {
    while (i <= j && compare(records[i], records[low]) < 0) ++i;
    while (i <= j && compare(records[j], records[low]) > 0) --j;
    if (i >= j) break;
    std::swap(records[i++], records[j--]);
  }
  std::swap(records[low], records[j]);
  return j;
}

}  // namespace

FieldValue RecordOrder::field_value(const RecordEntry& record, uint16_t field) const {
  const FieldDescriptor& descriptor = schema_.field(field);
  FieldValue value;
  const uint8_t* data = record.data ? record.data->data() : nullptr;
  size_t size = record.data ? record.data->size() : 0;
  size_t offset = data ? schema_.field_offset(data, size, field) : 0;
  // A record too short for the field compares as if the field were zero or empty.
  if (!data || !decode_field(descriptor.type, descriptor.length, data, size, offset, value))
    value = FieldValue::of_text("");
  return value;
}

int RecordOrder::compare(const RecordEntry& first, const RecordEntry& second) const {
  if (is_deleted(first)) return 1;
  if (is_deleted(second)) return -1;
  for (uint16_t field : sort_fields_) {
    int result = compare_values(schema_.field(field).type, field_value(first, field),
                                field_value(second, field));
    if (result != 0) return result;
  }
  return 0;
}

int RecordOrder::compare_to_value(const RecordEntry& record, uint16_t field,
                                  const FieldValue& value) const {
  if (is_deleted(record)) return 1;
  return compare_values(schema_.field(field).type, field_value(record, field), value);
}

void sort_records(std::vector<RecordEntry>& records, const RecordCompare& compare) {
  std::vector<std::pair<std::ptrdiff_t, std::ptrdiff_t>> pending;
  if (records.size() > 1) pending.emplace_back(0, static_cast<std::ptrdiff_t>(records.size()) - 1);
  while (!pending.empty()) {
    auto [low, high] = pending.back();
    pending.pop_back();
    if (high - low + 1 <= kSelectionRange) {
      selection_sort(records, low, high, compare);
      continue;
    }
    std::ptrdiff_t pivot = partition(records, low, high, compare);
    std::pair<std::ptrdiff_t, std::ptrdiff_t> left{low, pivot - 1}, right{pivot + 1, high};
    // The larger side waits, so the stack stays logarithmic.
    if (left.second - left.first > right.second - right.first) std::swap(left, right);
    if (right.first < right.second) pending.push_back(right);
    if (left.first < left.second) pending.push_back(left);
  }
}

int compare_unique_ids(const RecordEntry& first, const RecordEntry& second) {
  return three_way(first.unique_id, second.unique_id);
}

}  // namespace kz::pdb
