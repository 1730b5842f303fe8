#pragma once
// The table order of the grid's rows: slab indices kept in blocks of a few hundred, so
// that a row inserted or removed anywhere moves the indices of one block and the starts
// of the blocks after it, not those of every later row. Beside each index sits a number
// made from the row's sort key that orders rows wherever two numbers differ: a search of
// a sorted list reads those, in the block's own memory, and looks at a row itself only
// where the numbers are equal.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace kz::grid {

// The number a row is ordered by where two rows' numbers differ (see CellStore).
struct RowKey {
  uint64_t high = 0, low = 0;
  bool operator<(const RowKey& other) const { return high != other.high ? high < other.high : low < other.low; }
  bool operator!=(const RowKey& other) const { return high != other.high || low != other.low; }
};

class RowOrder {
 public:
  // A block that grows past this splits in two.
  static constexpr size_t kMaxBlock = 256;

  int size() const { return size_; }
  bool empty() const { return size_ == 0; }
  uint32_t operator[](int index) const {
    size_t block = block_of(index);
    return blocks_[block].ids[static_cast<size_t>(index - starts_[block])];
  }
  // index 0 .. size()
  void insert(int index, uint32_t id, RowKey key);
  void set_key(int index, RowKey key);
  void erase(int index);
  void clear();
  // ids in their new order with their keys.
  void assign(const std::vector<uint32_t>& ids, const std::vector<RowKey>& keys);
  std::vector<uint32_t> ids() const;

  template <class F>
  void for_each(F f) const {
    for (const Block& block : blocks_) {
      for (uint32_t id : block.ids) f(id);
    }
  }

  // Where a row of the given key goes after those it does not sort before, when the rows
  // are in order: before_row(id) decides between rows of equal keys. Blocks by their last
  // rows (kept side by side), then within the block found.
  template <class BeforeRow>
  int upper_bound(RowKey key, BeforeRow before_row) const {
    auto before = [&](RowKey other, uint32_t id) { return key != other ? key < other : before_row(id); };
    size_t block = first_before(blocks_.size(), [&](size_t b) { return before(last_keys_[b], last_ids_[b]); });
    if (block == blocks_.size()) return size_;
    const Block& rows = blocks_[block];
    size_t at = first_before(rows.ids.size(), [&](size_t i) { return before(rows.keys[i], rows.ids[i]); });
    return starts_[block] + static_cast<int>(at);
  }

  // For tests: every block holds 1 .. kMaxBlock indices and starts where the one before ends.
  bool well_formed() const;
  size_t block_count() const { return blocks_.size(); }

 private:
  struct Block {
    std::vector<uint32_t> ids;
    std::vector<RowKey> keys;  // beside the ids
  };

  size_t block_of(int index) const {
    auto after = std::upper_bound(starts_.begin(), starts_.end(), index);
    return static_cast<size_t>(after - starts_.begin()) - 1;
  }
  void shift_starts(size_t after_block, int by);
  void note_last(size_t block);
  void add_block(size_t at, int start, Block rows);
  void drop_block(size_t at);
  // The first of 0 .. count - 1 for which is_before holds, which holds from there on; count
  // when none.
  template <class IsBefore>
  static size_t first_before(size_t count, IsBefore is_before) {
    size_t low = 0;
    while (count > 0) {
      size_t half = count / 2;
      if (is_before(low + half)) {
        count = half;
      } else {
        low += half + 1;
        count -= half + 1;
      }
    }
    return low;
  }

  std::vector<Block> blocks_;  // none empty
  std::vector<int> starts_;    // the index of each block's first row
  // Each block's last row, where a search looks first.
  std::vector<RowKey> last_keys_;
  std::vector<uint32_t> last_ids_;
  int size_ = 0;
};

}  // namespace kz::grid
