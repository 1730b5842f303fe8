// The record sort on its own: ordinary inputs come out sorted, and no input,
// however crafted, costs more than O(n log n) comparisons.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numeric>
#include <random>
#include <vector>

#include "storage/pdb/record_order.h"
#include "tests/storage/pdb/pdb_test_support.h"

namespace kz::pdb::testing {
namespace {

int three_way(int first, int second) { return first < second ? -1 : second < first ? 1 : 0; }

TEST(RecordSort, SortsEveryShapeOfInput) {
  struct Shape {
    const char* what;
    std::vector<int> (*make)(size_t n);
  };
  const Shape shapes[] = {
      {"ascending",
       [](size_t n) {
         std::vector<int> v(n);
         std::iota(v.begin(), v.end(), 0);
         return v;
       }},
      {"descending",
       [](size_t n) {
         std::vector<int> v(n);
         std::iota(v.rbegin(), v.rend(), 0);
         return v;
       }},
      {"all equal", [](size_t n) { return std::vector<int>(n, 7); }},
      {"two values",
       [](size_t n) {
         std::vector<int> v(n);
         for (size_t i = 0; i < n; ++i) v[i] = (i * 7) % 2;
         return v;
       }},
      {"organ pipe",
       [](size_t n) {
         std::vector<int> v(n);
         for (size_t i = 0; i < n; ++i) v[i] = static_cast<int>(std::min(i, n - i));
         return v;
       }},
      {"shuffled",
       [](size_t n) {
         std::vector<int> v(n);
         std::iota(v.begin(), v.end(), 0);
         std::shuffle(v.begin(), v.end(), std::mt19937(static_cast<unsigned>(n)));
         return v;
       }},
  };
  for (const Shape& shape : shapes) {
    for (size_t n : {0u, 1u, 2u, 8u, 9u, 10u, 31u, 1000u, 4097u}) {
      SCOPED_TRACE(::testing::Message() << shape.what << ", " << n << " items");
      std::vector<int> items = shape.make(n);
      std::vector<int> expected = items;
      std::sort(expected.begin(), expected.end());
      bounded_quicksort(items, three_way);
      EXPECT_EQ(items, expected);
    }
  }
}

// An adversary that decides the keys while the sort runs, always in the way that
// hurts a quicksort most (McIlroy's "killer adversary"): against an unbounded
// middle-pivot quicksort it forces about n^2/4 comparisons.
class Adversary {
 public:
  explicit Adversary(size_t n) : value_(n, static_cast<int>(n)), gas_(static_cast<int>(n)) {}
  int operator()(uint32_t first, uint32_t second) {
    ++comparisons;
    if (value_[first] == gas_ && value_[second] == gas_) freeze(first == candidate_ ? first : second);
    if (value_[first] == gas_)
      candidate_ = first;
    else if (value_[second] == gas_)
      candidate_ = second;
    return three_way(value_[first], value_[second]);
  }
  int value(uint32_t item) const { return value_[item]; }
  uint64_t comparisons = 0;

 private:
  void freeze(uint32_t item) { value_[item] = solid_++; }
  std::vector<int> value_;
  int gas_;
  int solid_ = 0;
  uint32_t candidate_ = 0;
};

TEST(RecordSort, CraftedOrderCostsNoMoreThanNLogN) {
  for (size_t n : {1000u, 65535u}) {
    SCOPED_TRACE(n);
    std::vector<uint32_t> items(n);
    std::iota(items.begin(), items.end(), 0u);
    Adversary adversary(n);
    bounded_quicksort(items, [&adversary](uint32_t a, uint32_t b) { return adversary(a, b); });
    for (size_t i = 1; i < n; ++i) ASSERT_LE(adversary.value(items[i - 1]), adversary.value(items[i]));
    // Partitioning down to depth 2 log2 n, then heap sorting what is left.
    double bound = 6.0 * static_cast<double>(n) * std::log2(static_cast<double>(n));
    EXPECT_LT(static_cast<double>(adversary.comparisons), bound);
  }
}

}  // namespace
}  // namespace kz::pdb::testing

namespace kz::pdb::testing {
namespace {

RecordEntry record_of(std::vector<uint8_t> bytes, uint8_t attributes = 0) {
  RecordEntry entry;
  entry.attributes = attributes;
  if (!bytes.empty()) entry.data = RecordBytes::copy_of(bytes.data(), bytes.size());
  return entry;
}

// The in-place scans of a linear find must agree with the comparison that the
// sort and the binary search use, on every record shape that it treats apart.
TEST(RecordFind, InPlaceScansAgreeWithTheComparison) {
  Schema schema = Schema::with_fields("T", {{KZ_PDB_LONG_FIELD, 0, "id"},
                                            {KZ_PDB_STRING_FIELD, 4, "code"},
                                            {KZ_PDB_STRING_FIELD, 0, "name"},
                                            {KZ_PDB_INTEGER_FIELD, 0, "after"}});
  std::vector<RecordEntry> records;
  records.push_back(record_of({}));            // no data: zero and empty
  records.push_back(record_of({0, 0, 0, 7}));  // too short for the strings
  records.push_back(record_of({0, 0, 0, 7, 'A', 'b', 0, 0, 'A', 'p', 'p', 0, 0, 1}, KZ_PDB_RECORD_DELETE));
  records.push_back(record_of({0, 0, 0, 7, 'a', 'B', 'c', 'd', 'a', 'P', 'P', 'l', 'e', 0, 0, 2}));
  records.push_back(record_of({0, 0, 0, 7, 'a', 'b', 0, 0, 'a', 'p', 'p', 0, 0, 3}));
  records.push_back(record_of({0xFF, 0xFF, 0xFF, 0xF9, 0, 0, 0, 0, 0, 0, 4}));
  const std::pair<uint16_t, FieldValue> finds[] = {
      {0, long_value(7)},     {0, long_value(0)},       {0, long_value(-7)},    {0, long_value(8)},
      {1, text_value("AB")},  {1, text_value("abcd")},  {1, text_value("abc")}, {1, text_value("")},
      {2, text_value("app")}, {2, text_value("APPLE")}, {2, text_value("ap")},  {2, text_value("")},
      {3, integer_value(3)},  {3, integer_value(0)},
  };
  RecordOrder order(schema, {});
  for (const auto& [field, value] : finds) {
    SCOPED_TRACE(::testing::Message() << "field " << field << ", " << value.text.value_or("") << value.integer);
    size_t expected = SIZE_MAX;
    for (size_t i = 0; i < records.size() && expected == SIZE_MAX; ++i)
      if (order.compare_to_value(records[i], field, value) == 0) expected = i;
    EXPECT_EQ(find_first_equal(records, schema, field, value), expected);
  }
}

}  // namespace
}  // namespace kz::pdb::testing
