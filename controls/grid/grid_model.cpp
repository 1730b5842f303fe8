/*
 * Keeps the table's texts, sizes, current cell and scroll position consistent while rows and
 * columns come, go or change order. The store holds each row in a slab slot with a fixed id; a
 * separate order maps row indices to ids and carries a sort key made from the first column's text.
 * Operations that move rows act on the store, if the flavour has one, and on the row axis alike,
 * because an index must mean the same row in both. They then renumber the current row. An index of
 * -1 stands for none.
 */
#include "controls/grid/grid_model.h"

#include <algorithm>
#include <numeric>

namespace kz::grid {

bool text_less(const Text& a, const Text& b) { return a.compare(b) < 0; }

namespace {

// A text's first eight code units as one number, a missing unit counting as 0: where the
// numbers of two texts differ, they are in the order of the texts (a shorter text that
// is a prefix sorts first, and no unit is below 0).
RowKey sort_key(const Text& text) {
  RowKey key;
  // For "ab" the high half becomes 0x0061006200000000 and the low half 0. Texts that agree in
  // their first eight units get equal keys, so equal keys do not prove equal texts.
  for (size_t i = 0; i < 8; ++i) {
    uint64_t& half = i < 4 ? key.high : key.low;
    half = (half << 16) | (i < text.size() ? text[i] : 0u);
  }
  return key;
}

}  // namespace

std::vector<Text> split_fields(const Text& item, int cols) {
  std::vector<Text> fields;
  if (cols <= 0) return fields;
  size_t start = 0;
  // Splitting stops one field short of the column count: "a", TAB, "b", TAB, "c" in 2 columns
  // gives "a" and "b", TAB, "c". Too few tabs give fewer fields, but with at least one column
  // there is always a first field, which add_item relies on.
  while (static_cast<int>(fields.size()) < cols - 1) {
    size_t tab = item.find(u'\t', start);
    if (tab == Text::npos) break;
    fields.push_back(item.substr(start, tab - start));
    start = tab + 1;
  }
  fields.push_back(item.substr(std::min(start, item.size())));
  return fields;
}

// ---- CellStore

void CellStore::reset(int rows, int cols) {
  cols_ = std::max(cols, 0);
  slab_.clear();
  order_.clear();
  free_.clear();
  while (this->rows() < rows) insert_row(this->rows());
}

const Text& CellStore::key(uint32_t id) const {
  // The result is a reference, so a row without columns needs a lasting empty text to refer to.
  static const Text empty;
  return slab_[id].cells.empty() ? empty : slab_[id].cells[0].text;
}

void CellStore::clear_selection() {
  for (Row& r : slab_) r.selected = false;
}

int CellStore::selected_count() const {
  int n = 0;
  order_.for_each([&](uint32_t id) { n += slab_[id].selected ? 1 : 0; });
  return n;
}

void CellStore::insert_row(int index, std::vector<Text> texts) {
  uint32_t id;
  // Slots of removed rows are used again before the slab grows. The reference to the row is taken
  // only after that, since growing the slab can move its rows.
  if (!free_.empty()) {
    id = free_.back();
    free_.pop_back();
  } else {
    id = static_cast<uint32_t>(slab_.size());
    slab_.emplace_back();
  }
  Row& row = slab_[id];
  row.cells.assign(cols_, Cell{});
  row.selected = false;
  for (size_t i = 0; i < texts.size() && i < row.cells.size(); ++i) row.cells[i].text = std::move(texts[i]);
  // The key is read from the stored row, so the texts must be in place by now; texts beyond the
  // last column have been dropped.
  order_.insert(index, id, sort_key(key(id)));
}

void CellStore::set_text(int row, int col, Text text) {
  at(row).cells[col].text = std::move(text);
  if (col == 0) order_.set_key(row, sort_key(at(row).cells[0].text));
}

int CellStore::sorted_place(const Text& first) const {
  // The full comparison is passed along because keys cover eight units only: "abcdefgh1" and
  // "abcdefgh2" share one. The answer is meaningful only while the rows are in sorted order.
  return order_.upper_bound(sort_key(first), [&](uint32_t id) { return text_less(first, key(id)); });
}

void CellStore::arrange(const std::vector<uint32_t>& ids) {
  std::vector<RowKey> keys;
  keys.reserve(ids.size());
  for (uint32_t id : ids) keys.push_back(sort_key(key(id)));
  order_.assign(ids, keys);
}

void CellStore::remove_row(int index) {
  uint32_t id = order_[index];
  // Emptying the slot releases its texts and clears its selected flag; the id was read beforehand
  // because the order entry goes away below.
  slab_[id] = Row{};
  free_.push_back(id);
  order_.erase(index);
}

void CellStore::clear_texts() {
  order_.for_each([&](uint32_t id) {
    // The cell's data goes back to 0 along with its text, while the row's selected flag stays. The
    // sort keys are then rebuilt from the empty texts.
    for (Cell& c : slab_[id].cells) c = Cell{};
  });
  arrange(order_.ids());
}

std::vector<int> CellStore::sort() {
  // A copy, because arrange replaces the order while the old ids are still needed. Rows "b", "a",
  // "c" give the result 1, 0, 2.
  const std::vector<uint32_t> before = order_.ids();
  std::vector<int> order(before.size());
  std::iota(order.begin(), order.end(), 0);
  std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return text_less(key(before[a]), key(before[b])); });
  std::vector<uint32_t> ids;
  ids.reserve(order.size());
  for (int i : order) ids.push_back(before[i]);
  arrange(ids);
  return order;
}

void CellStore::resize(int rows, int cols) {
  cols = std::max(cols, 0);
  rows = std::max(rows, 0);
  if (cols != cols_) {
    order_.for_each([&](uint32_t id) { slab_[id].cells.resize(cols); });
    cols_ = cols;
    if (cols == 0) arrange(order_.ids());  // no first column: every key is the empty text's
  }
  while (this->rows() > rows) remove_row(this->rows() - 1);
  while (this->rows() < rows) insert_row(this->rows());
}

void GridModel::apply_flavour(const Flavour& flavour) {
  flavour_ = flavour;
  row = col = -1;
  anchor = last_clicked = -1;
  dragging = false;
  int r = rows_.count(), c = cols_.count();
  // The first call, made by the constructor, starts with a table of 2 by 2; later calls keep the
  // counts but start again with empty texts and default sizes.
  if (!initialised_) {
    r = 2;
    c = 2;
    initialised_ = true;
  }
  rows_.reset(r, default_height_, flavour.row_heights);
  cols_.reset(c, default_width_, flavour.col_widths);
  alignments_.assign(flavour.col_alignments ? c : 0, 0);
  if (flavour.strings) {
    store_.reset(r, c);
  } else {
    store_.reset(0, 0);
  }
  top = left = 0;
  top_pos = left_pos = 0;
}

bool GridModel::set_rows(int count) {
  if (count < 0) return false;
  rows_.resize(count, default_height_);
  if (has_store()) store_.resize(count, cols());
  // Indices past the new end become none rather than moving to the last row: going from 5 rows to
  // 3 with row 4 current leaves no current row.
  if (row >= count) row = -1;
  if (anchor >= count) anchor = -1;
  if (last_clicked >= count) last_clicked = -1;
  if (new_row >= count) new_row = -1;
  clamp_scroll();
  return true;
}

bool GridModel::set_cols(int count) {
  if (count < 0) return false;
  cols_.resize(count, default_width_);
  if (flavour_.col_alignments) alignments_.resize(count, 0);
  if (has_store()) store_.resize(rows(), count);
  if (col >= count) col = -1;
  clamp_scroll();
  return true;
}

void GridModel::set_default_row_height(int16_t h, bool design_mode) {
  default_height_ = h;
  if (!rows_.per_item()) {
    rows_.set_uniform(h);
  } else if (design_mode) {
    rows_.fill(h);
  }
  resync_positions();
}

void GridModel::set_default_col_width(int16_t w, bool design_mode) {
  default_width_ = w;
  if (!cols_.per_item()) {
    cols_.set_uniform(w);
  } else if (design_mode) {
    cols_.fill(w);
  }
  resync_positions();
}

int16_t GridModel::alignment(int c) const {
  if (!flavour_.col_alignments) return default_alignment;
  return alignments_[c];
}

bool GridModel::set_alignment(int c, int16_t value) {
  if (value < 0 || value > 2) return false;
  if (!flavour_.col_alignments) {
    default_alignment = value;
    return true;
  }
  if (c < 0 || c >= cols()) return false;
  alignments_[c] = value;
  return true;
}

int GridModel::add_item(const Text& item, int index) {
  if (cols() == 0) {
    new_row = -1;
    return -1;
  }
  if (index < 0 || index > rows()) index = rows();
  std::vector<Text> fields = split_fields(item, cols());
  if (has_store()) {
    // A sorted list box overrides the caller's index, and the row axis below must use the same
    // place as the store.
    if (flavour_.list_box && sorted) index = store_.sorted_place(fields[0]);
    store_.insert_row(index, std::move(fields));
  }
  rows_.insert(index, default_height_);
  new_row = index;
  if (row >= index) ++row;
  if (anchor >= index) ++anchor;
  if (last_clicked >= index) ++last_clicked;
  // A row added above the first visible one must not shift the view: with top at 5, an insertion
  // at 2 makes top 6 and adds the new row's height to its position.
  if (index < top) {
    ++top;
    top_pos += rows_.size(index);
  }
  return index;
}

bool GridModel::remove_item(int index) {
  if (rows() == 0 || index >= rows()) {
    new_row = -1;
    return false;
  }
  if (index < 0) index = rows() - 1;
  new_row = index;
  // Read before the removal, since afterwards this index belongs to the next row; the scroll
  // position needs the old height.
  int16_t height = rows_.size(index);
  if (has_store()) store_.remove_row(index);
  rows_.remove(index);
  if (row == index) {
    row = anchor = -1;
  } else if (row > index) {
    --row;
    if (anchor > index) --anchor;
  }
  if (anchor == index) anchor = -1;
  if (last_clicked == index) {
    last_clicked = -1;
  } else if (last_clicked > index) {
    --last_clicked;
  }
  if (index < top) {
    --top;
    top_pos -= height;
  }
  clamp_scroll();
  return true;
}

bool GridModel::set_sorted(bool on) {
  if (!flavour_.list_box) return false;
  sorted = on;
  if (!on || !has_store()) return true;
  std::vector<int> order = store_.sort();
  // Individual heights travel with their rows.
  rows_.permute(order);
  auto follow = [&](int old) {
    if (old < 0) return old;
    // The new index of an old row is its place in order: with 1, 0, 2, old row 0 is found at place
    // 1.
    return static_cast<int>(std::find(order.begin(), order.end(), old) - order.begin());
  };
  row = follow(row);
  anchor = follow(anchor);
  last_clicked = follow(last_clicked);
  // The top index stays, but other rows may now lie above it, so its pixel position is worked out
  // again.
  resync_positions();
  return true;
}

}  // namespace kz::grid
