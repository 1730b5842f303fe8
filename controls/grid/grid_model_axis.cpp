/*
 * Measures one direction of the grid, rows or columns, and turns pixel offsets into item indices
 * and back. An axis either shares one size among its items, answering by multiplication and
 * division, or keeps a size per item and walks the list. Edits must keep the size list as long as
 * the item count, since the walks index it up to that count.
 */
#include "controls/grid/grid_model.h"

#include <algorithm>

namespace kz::grid {

void Axis::reset(int count, int16_t size, bool per_item) {
  count_ = std::max(count, 0);
  uniform_ = size;
  per_item_ = per_item;
  sizes_.assign(per_item ? count_ : 0, size);
}

void Axis::set_size(int index, int16_t size) {
  if (per_item_) {
    sizes_[index] = size;
  } else {
    uniform_ = size;
  }
}

void Axis::set_uniform(int16_t size) { uniform_ = size; }

void Axis::fill(int16_t size) {
  uniform_ = size;
  std::fill(sizes_.begin(), sizes_.end(), size);
}

void Axis::insert(int index, int16_t size) {
  if (per_item_) sizes_.insert(sizes_.begin() + index, size);
  ++count_;
}

void Axis::remove(int index) {
  if (per_item_) sizes_.erase(sizes_.begin() + index);
  --count_;
}

// Existing sizes survive; the given size goes only to items added at the end, and is ignored when
// one size is shared.
void Axis::resize(int count, int16_t size) {
  count = std::max(count, 0);
  if (per_item_) sizes_.resize(count, size);
  count_ = count;
}

// Each entry of order is the old index of the item that lands there, so order must name every item
// once or the list no longer matches the count.
void Axis::permute(const std::vector<int>& order) {
  if (!per_item_) return;
  std::vector<int16_t> sizes;
  sizes.reserve(order.size());
  for (int i : order) sizes.push_back(sizes_[i]);
  sizes_ = std::move(sizes);
}

int32_t Axis::position(int index) const {
  index = std::clamp(index, 0, count_);
  if (!per_item_) return static_cast<int32_t>(index) * uniform_;
  int32_t sum = 0;
  for (int i = 0; i < index; ++i) sum += sizes_[i];
  return sum;
}

int32_t Axis::distance(int from, int to) const {
  if (!per_item_) return static_cast<int32_t>(to - from) * uniform_;
  if (to < from) return -distance(to, from);
  int32_t sum = 0;
  for (int i = from; i < to; ++i) sum += sizes_[i];
  return sum;
}

// The offset counts from the leading edge of first. With sizes 10, 20, 30, first 1 and offset 25,
// item 1 uses up 20 and the remaining 5 falls in item 2.
int Axis::item_at(int first, int32_t offset) const {
  if (offset < 0 || first < 0) return -1;
  if (!per_item_) {
    if (uniform_ <= 0) return -1;
    int64_t i = first + offset / uniform_;
    return i < count_ ? static_cast<int>(i) : -1;
  }
  for (int i = first; i < count_; ++i) {
    if (offset < sizes_[i]) return i;
    offset -= sizes_[i];
  }
  return -1;
}

// Walks back from the end while whole items fit: sizes 10, 20, 30 in an extent of 50 give 1. A
// last item larger than the extent is still returned, so it can be reached.
int Axis::last_first(int32_t extent) const {
  if (count_ == 0) return 0;
  if (!per_item_) {
    if (uniform_ <= 0) return 0;
    int32_t fit = std::max<int32_t>(extent / uniform_, 1);
    return std::max<int>(count_ - fit, 0);
  }
  int i = count_;
  int32_t sum = 0;
  while (i > 0 && sum + sizes_[i - 1] <= extent) sum += sizes_[--i];
  return i == count_ ? count_ - 1 : i;
}

// Counts whole items but reports at least 1 for a valid first, so paging moves on past an
// oversized item.
int Axis::fitting(int first, int32_t extent) const {
  if (first < 0 || first >= count_) return 0;
  if (!per_item_) {
    if (uniform_ <= 0) return count_ - first;
    return std::clamp<int32_t>(extent / uniform_, 1, count_ - first);
  }
  int n = 0;
  int32_t sum = 0;
  for (int i = first; i < count_ && sum + sizes_[i] <= extent; ++i, ++n) sum += sizes_[i];
  return std::max(n, 1);
}

// Unlike fitting, a partly visible last item counts: size 20 in an extent of 50 shows 3 where 2
// fit.
int Axis::showing(int first, int32_t extent) const {
  if (first < 0 || first >= count_ || extent <= 0) return 0;
  if (!per_item_) {
    if (uniform_ <= 0) return count_ - first;
    int64_t n = (extent + uniform_ - 1) / uniform_;
    return static_cast<int>(std::min<int64_t>(n, count_ - first));
  }
  int n = 0;
  int32_t sum = 0;
  for (int i = first; i < count_ && sum < extent; ++i, ++n) sum += sizes_[i];
  return n;
}

}  // namespace kz::grid
