#pragma once
// How records compare under a sort definition, and the sorting itself. Fields
// are compared where they lie in the records: nothing is allocated per record.
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "storage/pdb/field_value.h"
#include "storage/pdb/pdb_constants.h"
#include "storage/pdb/pdb_file.h"
#include "storage/pdb/schema.h"

namespace kz::pdb {

// One field of one record, decoded without copying: strings stay inside the record.
struct FieldKey {
  const uint8_t* text = nullptr;  // strings: the bytes before the NUL
  size_t length = 0;
  int64_t integer = 0;  // every integer type, Boolean, date and currency
  double real = 0;      // single and double
};

// Reads one field out of many records. When the fields before it all have
// fixed sizes its offset is worked out once, not per record.
class FieldReader {
 public:
  FieldReader(const Schema& schema, uint16_t field);
  // A record too short for the field reads as zero or the empty text.
  FieldKey key(const RecordEntry& record) const;
  uint16_t type() const { return type_; }
  // The field's offset when it is the same in every record.
  std::optional<size_t> fixed_offset() const {
    return offset_ == kVariable ? std::nullopt : std::optional<size_t>(offset_);
  }

 private:
  static constexpr size_t kVariable = SIZE_MAX;
  const Schema& schema_;
  uint16_t field_;
  uint16_t type_;
  uint16_t length_;
  size_t width_;
  size_t offset_ = kVariable;
};
// The first record whose `field` equals `value` under RecordOrder's comparison
// (deleted records equal nothing), or SIZE_MAX.
size_t find_first_equal(const std::vector<RecordEntry>& records, const Schema& schema, uint16_t field,
                        const FieldValue& value);
// A value given to a find, as a key; it refers to the value's text.
FieldKey value_key(const FieldValue& value);
// Strings without regard to the case of A-Z; numbers by value.
inline int compare_field_keys(uint16_t type, const FieldKey& first, const FieldKey& second);

class RecordOrder {
 public:
  RecordOrder(const Schema& schema, const std::vector<uint16_t>& sort_fields)
      : schema_(schema), sort_fields_(sort_fields) {}

  // Deleted records sort after all others; then the sort fields in turn.
  int compare(const RecordEntry& first, const RecordEntry& second) const;
  // A record against a value of `field`'s type; a deleted record is greater.
  int compare_to_value(const RecordEntry& record, uint16_t field, const FieldValue& value) const;

 private:
  const Schema& schema_;
  const std::vector<uint16_t>& sort_fields_;
};

// The sort fields of every record, taken out once before a sort; records are
// then named by their index.
class SortKeys {
 public:
  SortKeys(const Schema& schema, const std::vector<uint16_t>& sort_fields, const std::vector<RecordEntry>& records);
  // As RecordOrder::compare, except that two deleted records are equal.
  int compare(uint32_t first, uint32_t second) const;
  const FieldKey& first_key(uint32_t record) const { return keys_[record * types_.size()]; }
  bool deleted(uint32_t record) const { return deleted_[record]; }
  uint16_t first_type() const { return types_.front(); }
  size_t field_count() const { return types_.size(); }

 private:
  std::vector<uint16_t> types_;
  std::vector<FieldKey> keys_;  // types_.size() per record
  std::vector<uint8_t> deleted_;
};

// Sorts by `fields`: the records end in the order of RecordOrder.
void sort_records(std::vector<RecordEntry>& records, const Schema& schema, const std::vector<uint16_t>& fields);
// Puts the records back in unique-ID order, which is their creation order.
void sort_by_unique_id(std::vector<RecordEntry>& records);

// Quicksort with an explicit stack, the middle element as pivot, and a selection
// pass for ranges of 8 entries or fewer. A range still unsorted past a depth of
// 2 log2 n is heap sorted instead, so that no order of keys costs more than
// O(n log n) comparisons. `compare` answers <0, 0 or >0.
template <typename T, typename Compare>
void bounded_quicksort(std::vector<T>& items, Compare compare);

// --- Implementation of the inline parts -------------------------------------

namespace sorting {

inline const std::array<uint8_t, 256>& fold_table() {
  static const std::array<uint8_t, 256> table = [] {
    std::array<uint8_t, 256> values{};
    for (int i = 0; i < 256; ++i) values[i] = static_cast<uint8_t>(i >= 'A' && i <= 'Z' ? i + 32 : i);
    return values;
  }();
  return table;
}

inline int compare_text(const uint8_t* first, size_t first_length, const uint8_t* second, size_t second_length) {
  const auto& fold = fold_table();
  size_t common = first_length < second_length ? first_length : second_length;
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

}  // namespace sorting

inline int compare_field_keys(uint16_t type, const FieldKey& first, const FieldKey& second) {
  switch (type) {
    case KZ_PDB_STRING_FIELD: return sorting::compare_text(first.text, first.length, second.text, second.length);
    case KZ_PDB_FLOAT_FIELD:
    case KZ_PDB_DOUBLE_FIELD: return sorting::three_way(first.real, second.real);
    case KZ_PDB_BOOLEAN_FIELD:
      if (first.integer != 0 && second.integer != 0) return 0;
      return static_cast<int>(first.integer - second.integer);
    default: return sorting::three_way(first.integer, second.integer);
  }
}

namespace sorting {

constexpr std::ptrdiff_t kSelectionRange = 8;

template <typename T, typename Compare>
void selection_sort(std::vector<T>& items, std::ptrdiff_t low, std::ptrdiff_t high, Compare& compare) {
  for (std::ptrdiff_t i = low; i < high; ++i) {
    std::ptrdiff_t smallest = i;
    for (std::ptrdiff_t j = i + 1; j <= high; ++j)
      if (compare(items[j], items[smallest]) < 0) smallest = j;
    if (smallest != i) std::swap(items[i], items[smallest]);
  }
}

// Leaves the pivot at the returned index, lesser-or-equal entries before it and
// greater-or-equal after; equal keys stop both scans so runs of them split evenly.
template <typename T, typename Compare>
std::ptrdiff_t partition(std::vector<T>& items, std::ptrdiff_t low, std::ptrdiff_t high, Compare& compare) {
  std::swap(items[low], items[low + (high - low) / 2]);
  std::ptrdiff_t i = low + 1;
  std::ptrdiff_t j = high;
  while (true) {
    while (i <= j && compare(items[i], items[low]) < 0) ++i;
    while (i <= j && compare(items[j], items[low]) > 0) --j;
    if (i >= j) break;
    std::swap(items[i++], items[j--]);
  }
  std::swap(items[low], items[j]);
  return j;
}

template <typename T, typename Compare>
void sift_down(std::vector<T>& items, std::ptrdiff_t base, std::ptrdiff_t root, std::ptrdiff_t count,
               Compare& compare) {
  while (true) {
    std::ptrdiff_t child = 2 * root + 1;
    if (child >= count) return;
    if (child + 1 < count && compare(items[base + child], items[base + child + 1]) < 0) ++child;
    if (compare(items[base + root], items[base + child]) >= 0) return;
    std::swap(items[base + root], items[base + child]);
    root = child;
  }
}

template <typename T, typename Compare>
void heap_sort(std::vector<T>& items, std::ptrdiff_t low, std::ptrdiff_t high, Compare& compare) {
  std::ptrdiff_t count = high - low + 1;
  for (std::ptrdiff_t root = count / 2 - 1; root >= 0; --root) sift_down(items, low, root, count, compare);
  for (std::ptrdiff_t end = count - 1; end > 0; --end) {
    std::swap(items[low], items[low + end]);
    sift_down(items, low, 0, end, compare);
  }
}

struct Range {
  std::ptrdiff_t low;
  std::ptrdiff_t high;
  int depth;
};

}  // namespace sorting

template <typename T, typename Compare>
void bounded_quicksort(std::vector<T>& items, Compare compare) {
  using sorting::Range;
  if (items.size() < 2) return;
  const int depth_limit = 2 * static_cast<int>(std::ceil(std::log2(static_cast<double>(items.size()))));
  std::vector<Range> pending;
  pending.push_back({0, static_cast<std::ptrdiff_t>(items.size()) - 1, 0});
  while (!pending.empty()) {
    Range range = pending.back();
    pending.pop_back();
    if (range.high - range.low + 1 <= sorting::kSelectionRange) {
      sorting::selection_sort(items, range.low, range.high, compare);
      continue;
    }
    if (range.depth >= depth_limit) {
      sorting::heap_sort(items, range.low, range.high, compare);
      continue;
    }
    std::ptrdiff_t pivot = sorting::partition(items, range.low, range.high, compare);
    Range left{range.low, pivot - 1, range.depth + 1}, right{pivot + 1, range.high, range.depth + 1};
    // The larger side waits, so the stack stays logarithmic.
    if (left.high - left.low > right.high - right.low) std::swap(left, right);
    if (right.low < right.high) pending.push_back(right);
    if (left.low < left.high) pending.push_back(left);
  }
}

}  // namespace kz::pdb
