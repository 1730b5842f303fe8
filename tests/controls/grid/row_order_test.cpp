// The grid's row order in blocks: it holds what a plain list would after any inserts,
// erasures and key changes, and a search reads the rows themselves only where keys tie.
#include "controls/grid/row_order.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

using kz::grid::RowKey;
using kz::grid::RowOrder;

RowKey key_of(uint32_t n) { return RowKey{n / 7, n % 7}; }

void expect_same(const RowOrder& order, const std::vector<uint32_t>& plain, const char* after) {
  ASSERT_TRUE(order.well_formed()) << after;
  ASSERT_EQ(order.size(), static_cast<int>(plain.size())) << after;
  EXPECT_EQ(order.ids(), plain) << after;
  for (size_t i = 0; i < plain.size(); i += 97) EXPECT_EQ(order[static_cast<int>(i)], plain[i]) << after << " " << i;
}

TEST(RowOrder, HoldsWhatAPlainListHolds) {
  struct Step {
    const char* what;
    int count;
    int (*where)(int size, uint32_t random);  // the index of an insert
  } steps[] = {
      {"inserts at the end", 700, [](int size, uint32_t) { return size; }},
      {"inserts at the front", 700, [](int, uint32_t) { return 0; }},
      {"inserts in one place, splitting the block there again and again", 900,
       [](int size, uint32_t) { return size / 3; }},
      {"inserts anywhere", 3000, [](int size, uint32_t random) { return static_cast<int>(random % (size + 1)); }},
  };
  RowOrder order;
  std::vector<uint32_t> plain;
  uint32_t seed = 1, next_id = 0;
  auto random = [&] { return seed = seed * 1103515245u + 12345u, seed >> 8; };
  for (const Step& step : steps) {
    for (int i = 0; i < step.count; ++i) {
      int at = step.where(static_cast<int>(plain.size()), random());
      order.insert(at, next_id, key_of(next_id));
      plain.insert(plain.begin() + at, next_id++);
    }
    expect_same(order, plain, step.what);
  }
  // Erasures anywhere, with a key changed now and then; then the rest from the front.
  while (plain.size() > 400) {
    int at = static_cast<int>(random() % plain.size());
    order.erase(at);
    plain.erase(plain.begin() + at);
    if (plain.size() % 5 == 0) order.set_key(at % static_cast<int>(plain.size()), RowKey{1, 1});
  }
  expect_same(order, plain, "erasures anywhere");
  while (!plain.empty()) {
    order.erase(0);
    plain.erase(plain.begin());
  }
  expect_same(order, plain, "erasures from the front");
  EXPECT_EQ(order.block_count(), 0u);
  order.insert(0, 5, key_of(5));
  expect_same(order, {5}, "an insert after the last erasure");
}

// Counts of the rows a search reads for keys that all differ and for keys that all tie,
// at growing sizes: none at all, or as many as the halvings of a search.
TEST(RowOrder, ASearchReadsRowsOnlyWhereKeysTie) {
  for (int size : {1000, 16000, 65535}) {
    SCOPED_TRACE(size);
    RowOrder distinct, tied;
    std::vector<uint32_t> ids;
    for (int i = 0; i < size; ++i) {
      distinct.insert(i, static_cast<uint32_t>(i), RowKey{0, static_cast<uint64_t>(2 * i)});
      tied.insert(i, static_cast<uint32_t>(i), RowKey{3, 3});
    }
    int reads = 0;
    // Between rows 2i and 2i + 1 of the distinct keys: after row i.
    for (int i : {0, size / 2, size - 1}) {
      EXPECT_EQ(
          distinct.upper_bound(RowKey{0, static_cast<uint64_t>(2 * i + 1)}, [&](uint32_t) { return ++reads, true; }),
          i + 1);
    }
    EXPECT_EQ(reads, 0);
    // Among tied keys the rows decide: here every row with an id below the middle comes first.
    const uint32_t middle = static_cast<uint32_t>(size / 2);
    EXPECT_EQ(tied.upper_bound(RowKey{3, 3}, [&](uint32_t id) { return ++reads, id >= middle; }), size / 2);
    const int halvings = static_cast<int>(std::ceil(std::log2(static_cast<double>(tied.block_count())))) +
                         static_cast<int>(std::ceil(std::log2(static_cast<double>(RowOrder::kMaxBlock)))) + 2;
    EXPECT_LE(reads, halvings);
  }
}

}  // namespace
