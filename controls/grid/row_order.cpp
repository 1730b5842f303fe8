/*
 * Keeps row ids and their sort keys in order, split into blocks so that an edit shifts one block's
 * rows and the starts of later blocks. Four parallel lists hold the blocks, their starting indices
 * and copies of each last key and id. Each edit must update them together, because lookups search
 * the starts and the copied last rows rather than the blocks themselves.
 */
#include "controls/grid/row_order.h"

#include <utility>

namespace kz::grid {

void RowOrder::shift_starts(size_t after_block, int by) {
  for (size_t b = after_block + 1; b < starts_.size(); ++b) starts_[b] += by;
}

// The block must not be empty. Call this after any change that may alter its last row, or
// upper_bound will search stale values.
void RowOrder::note_last(size_t block) {
  last_keys_[block] = blocks_[block].keys.back();
  last_ids_[block] = blocks_[block].ids.back();
}

// The starts of later blocks are not shifted here, and size_ is left to the caller.
void RowOrder::add_block(size_t at, int start, Block rows) {
  const long where = static_cast<long>(at);
  blocks_.insert(blocks_.begin() + where, std::move(rows));
  starts_.insert(starts_.begin() + where, start);
  last_keys_.insert(last_keys_.begin() + where, RowKey());
  last_ids_.insert(last_ids_.begin() + where, 0);
  note_last(at);
}

void RowOrder::drop_block(size_t at) {
  const long where = static_cast<long>(at);
  blocks_.erase(blocks_.begin() + where);
  starts_.erase(starts_.begin() + where);
  last_keys_.erase(last_keys_.begin() + where);
  last_ids_.erase(last_ids_.begin() + where);
}

void RowOrder::insert(int index, uint32_t id, RowKey key) {
  // Counted first, so an append is recognised below as index size_ - 1.
  ++size_;
  if (blocks_.empty()) return add_block(0, 0, {{id}, {key}});
  // At the very end the row joins the last block.
  const size_t block = index == size_ - 1 ? blocks_.size() - 1 : block_of(index);
  Block& rows = blocks_[block];
  const long at = index - starts_[block];
  rows.ids.insert(rows.ids.begin() + at, id);
  rows.keys.insert(rows.keys.begin() + at, key);
  shift_starts(block, 1);
  // A block of 257 rows splits into 128 and 129. Later starts were already shifted by the
  // insertion, and the split itself adds no rows.
  if (rows.ids.size() <= kMaxBlock) return note_last(block);
  const long half = static_cast<long>(rows.ids.size() / 2);
  Block upper{{rows.ids.begin() + half, rows.ids.end()}, {rows.keys.begin() + half, rows.keys.end()}};
  rows.ids.resize(static_cast<size_t>(half));
  rows.keys.resize(static_cast<size_t>(half));
  note_last(block);
  // Comes last because inserting into blocks_ can move its elements and leave the reference rows
  // dangling.
  add_block(block + 1, starts_[block] + static_cast<int>(half), std::move(upper));
}

// The row keeps its place, so the caller must give a key that still fits the order.
void RowOrder::set_key(int index, RowKey key) {
  const size_t block = block_of(index);
  blocks_[block].keys[static_cast<size_t>(index - starts_[block])] = key;
  note_last(block);
}

void RowOrder::erase(int index) {
  const size_t block = block_of(index);
  Block& rows = blocks_[block];
  const long at = index - starts_[block];
  rows.ids.erase(rows.ids.begin() + at);
  rows.keys.erase(rows.keys.begin() + at);
  --size_;
  shift_starts(block, -1);
  // An emptied block has no last row to note and would break the searches, so it is removed. The
  // starts after it are already correct.
  if (rows.ids.empty()) return drop_block(block);
  note_last(block);
}

void RowOrder::clear() {
  blocks_.clear();
  starts_.clear();
  last_keys_.clear();
  last_ids_.clear();
  size_ = 0;
}

// Needs a key for every id. 300 ids make blocks of 128, 128 and 44, starting at 0, 128 and 256.
void RowOrder::assign(const std::vector<uint32_t>& ids, const std::vector<RowKey>& keys) {
  clear();
  // Half-full blocks: rows added afterwards do not split every one of them at once.
  const size_t per_block = kMaxBlock / 2;
  for (size_t at = 0; at < ids.size(); at += per_block) {
    const long from = static_cast<long>(at), to = static_cast<long>(std::min(ids.size(), at + per_block));
    add_block(blocks_.size(), static_cast<int>(at),
              {{ids.begin() + from, ids.begin() + to}, {keys.begin() + from, keys.begin() + to}});
  }
  size_ = static_cast<int>(ids.size());
}

std::vector<uint32_t> RowOrder::ids() const {
  std::vector<uint32_t> all;
  all.reserve(static_cast<size_t>(size_));
  for_each([&](uint32_t id) { all.push_back(id); });
  return all;
}

// The running start must match each block's recorded start and end up equal to size_.
bool RowOrder::well_formed() const {
  int start = 0;
  for (size_t b = 0; b < blocks_.size(); ++b) {
    const Block& rows = blocks_[b];
    if (rows.ids.empty() || rows.ids.size() > kMaxBlock || rows.keys.size() != rows.ids.size() || starts_[b] != start ||
        last_ids_[b] != rows.ids.back() || last_keys_[b] != rows.keys.back()) {
      return false;
    }
    start += static_cast<int>(rows.ids.size());
  }
  return start == size_ && starts_.size() == blocks_.size();
}

}  // namespace kz::grid
