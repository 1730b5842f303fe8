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

namespace kz::pdb::testing {
namespace {

int three_way(int first, int second) { return first < second ? -1 : second < first ? 1 : 0; }

TEST(RecordSort, SortsEveryShapeOfInput) {
  struct Shape {
    const char* what;
    std::vector<int> (*make)(size_t n);
  };
  const Shape shapes[] = {
      {"ascending", [](size_t n) { std::vector<int> v(n); std::iota(v.begin(), v.end(), 0); return v; }},
      {"descending", [](size_t n) { std::vector<int> v(n); std::iota(v.rbegin(), v.rend(), 0); return v; }},
      {"all equal", [](size_t n) { return std::vector<int>(n, 7); }},
      {"two values", [](size_t n) { std::vector<int> v(n); for (size_t i = 0; i < n; ++i) v[i] = (i * 7) % 2; return v; }},
      {"organ pipe", [](size_t n) { std::vector<int> v(n); for (size_t i = 0; i < n; ++i) v[i] = static_cast<int>(std::min(i, n - i)); return v; }},
      {"shuffled", [](size_t n) {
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
    if (value_[first] == gas_) candidate_ = first;
    else if (value_[second] == gas_) candidate_ = second;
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
