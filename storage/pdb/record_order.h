#pragma once
// How records compare under a sort definition, and the sorting itself. Fields
// are compared where they lie in the records: nothing is allocated per record.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "storage/pdb/field_value.h"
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

// A record too short for the field reads as zero or the empty text.
FieldKey field_key(const Schema& schema, const RecordEntry& record, uint16_t field);
// Strings without regard to the case of A-Z; numbers by value.
int compare_field_keys(uint16_t type, const FieldKey& first, const FieldKey& second);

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
  SortKeys(const Schema& schema, const std::vector<uint16_t>& sort_fields,
           const std::vector<RecordEntry>& records);
  // As RecordOrder::compare, except that two deleted records are equal.
  int compare(uint32_t first, uint32_t second) const;

 private:
  std::vector<uint16_t> types_;
  std::vector<FieldKey> keys_;  // types_.size() per record
  std::vector<uint8_t> deleted_;
};

// Sorts by `fields`: the records end in the order of RecordOrder.
void sort_records(std::vector<RecordEntry>& records, const Schema& schema,
                  const std::vector<uint16_t>& fields);
// Puts the records back in unique-ID order, which is their creation order.
void sort_by_unique_id(std::vector<RecordEntry>& records);

// Quicksort with an explicit stack, the middle element as pivot, and a selection
// pass for ranges of 8 entries or fewer. A range still unsorted past a depth of
// 2 log2 n is heap sorted instead, so that no order of keys costs more than
// O(n log n) comparisons. `compare` answers <0, 0 or >0.
template <typename T, typename Compare>
void bounded_quicksort(std::vector<T>& items, Compare compare);

// --- Implementation of the template -----------------------------------------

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
