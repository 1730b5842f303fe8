/*
 * Keeps a grid's cells, row and column sizes, current cell, selection and scroll position
 * consistent while edits, pointer, keys and scrolling change them. GridModel holds the texts in a
 * CellStore and the sizes in two Axis objects, and each change of row or column count goes to
 * both, since a row index must mean the same row in either. Without a store, rows exist as sizes
 * alone and the current row stands in for the selection. Pointer input runs press, drag_to,
 * release, and a dragged range reaches the store at release. Operations that move the current cell
 * pass back an Outcome saying what the caller must repaint or report. Scroll limits depend on
 * view_width and view_height, which are set from outside.
 */
#include "controls/grid/grid_model.h"

#include <algorithm>
#include <numeric>

namespace kz::grid {

bool text_less(const Text& a, const Text& b) { return a.compare(b) < 0; }

// Stops splitting once cols - 1 fields are out, so "a\tb\tc" with 2 columns gives "a" and "b\tc".
// Fewer tabs give fewer fields, not padding: "a" with 3 columns gives one field. With at least one
// column the result is not empty, which add_item relies on when it reads fields[0].
std::vector<Text> split_fields(const Text& item, int cols) {
  std::vector<Text> fields;
  if (cols <= 0) return fields;
  size_t start = 0;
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
  // cols_ must be set before the loop below, because insert_row sizes its cells from it.
  cols_ = std::max(cols, 0);
  slab_.clear();
  order_.clear();
  free_.clear();
  while (this->rows() < rows) insert_row(this->rows());
}

// The result is a reference, so a row without columns needs a static empty text to refer to rather
// than a temporary.
const Text& CellStore::key(uint32_t id) const {
  static const Text empty;
  return slab_[id].cells.empty() ? empty : slab_[id].cells[0].text;
}

void CellStore::clear_selection() {
  // This also passes over freed slots, which do no harm because remove_row has already reset their
  // flag.
  for (Row& r : slab_) r.selected = false;
}

int CellStore::selected_count() const {
  int n = 0;
  for (uint32_t id : order_) n += slab_[id].selected ? 1 : 0;
  return n;
}

// Takes the most recently freed slab slot before growing the slab. A reused slot gets its cells
// assigned afresh, so it has the current column count even if the columns changed while it was
// free.
void CellStore::insert_row(int index) {
  uint32_t id;
  if (!free_.empty()) {
    id = free_.back();
    free_.pop_back();
  } else {
    id = static_cast<uint32_t>(slab_.size());
    slab_.emplace_back();
  }
  slab_[id].cells.assign(cols_, Cell{});
  slab_[id].selected = false;
  order_.insert(order_.begin() + index, id);
}

// Binary search, so the rows must already be in column 0 order. The upper bound puts a new row
// after its equals: "b" into a, b, b, c goes to 3.
int CellStore::sorted_place(const Text& first) const {
  auto place = std::upper_bound(order_.begin(), order_.end(), first,
                                [this](const Text& k, uint32_t id) { return text_less(k, key(id)); });
  return static_cast<int>(place - order_.begin());
}

void CellStore::remove_row(int index) {
  uint32_t id = order_[index];
  // The slot is emptied but stays in the slab; erasing it would shift the later rows and break the
  // indices held in order_.
  slab_[id] = Row{};
  free_.push_back(id);
  order_.erase(order_.begin() + index);
}

void CellStore::clear_texts() {
  for (uint32_t id : order_) {
    for (Cell& c : slab_[id].cells) c = Cell{};
  }
}

// Sorts positions rather than slab ids, so that the same list can reorder the row heights. Texts
// c, a, b give {1, 2, 0}: new row 0 was old row 1. The comparison reads order_, which therefore
// stays unchanged until the new id list is complete.
std::vector<int> CellStore::sort() {
  std::vector<int> order(order_.size());
  std::iota(order.begin(), order.end(), 0);
  std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return text_less(key(order_[a]), key(order_[b])); });
  std::vector<uint32_t> ids;
  ids.reserve(order.size());
  for (int i : order) ids.push_back(order_[i]);
  order_ = std::move(ids);
  return order;
}

void CellStore::resize(int rows, int cols) {
  cols = std::max(cols, 0);
  rows = std::max(rows, 0);
  if (cols != cols_) {
    // Freed slots are skipped here, as insert_row sizes them on reuse. cols_ is updated before
    // rows are added so that new rows get the new width.
    for (uint32_t id : order_) slab_[id].cells.resize(cols);
    cols_ = cols;
  }
  while (this->rows() > rows) remove_row(this->rows() - 1);
  while (this->rows() < rows) insert_row(this->rows());
}

// ---- Axis

void Axis::reset(int count, int16_t size, bool per_item) {
  count_ = std::max(count, 0);
  uniform_ = size;
  per_item_ = per_item;
  // With a uniform size the vector stays empty, so methods that index sizes_ have to test
  // per_item_ first.
  sizes_.assign(per_item ? count_ : 0, size);
}

// On a uniform axis the index is ignored and the size of every item changes.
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

void Axis::resize(int count, int16_t size) {
  count = std::max(count, 0);
  if (per_item_) sizes_.resize(count, size);
  count_ = count;
}

// The order must hold one valid old index per item, as CellStore::sort returns it. A uniform axis
// has nothing to move.
void Axis::permute(const std::vector<int>& order) {
  if (!per_item_) return;
  std::vector<int16_t> sizes;
  sizes.reserve(order.size());
  for (int i : order) sizes.push_back(sizes_[i]);
  sizes_ = std::move(sizes);
}

int32_t Axis::position(int index) const {
  // An index equal to count_ is allowed and gives the full length, which is how total() works.
  index = std::clamp(index, 0, count_);
  if (!per_item_) return static_cast<int32_t>(index) * uniform_;
  int32_t sum = 0;
  for (int i = 0; i < index; ++i) sum += sizes_[i];
  return sum;
}

int32_t Axis::distance(int from, int to) const {
  if (!per_item_) return static_cast<int32_t>(to - from) * uniform_;
  // The uniform product carries its own sign, but the summing loop runs forwards, so a backward
  // distance is measured the other way round and negated.
  if (to < from) return -distance(to, from);
  int32_t sum = 0;
  for (int i = from; i < to; ++i) sum += sizes_[i];
  return sum;
}

// Sizes 20, 30, 20 with offset 35 from item 0: 35 is past the first, leaving 15, which falls
// inside item 1. An item of size 0 can't be hit, since no offset is below it.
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

// Adds up sizes from the end while they fit. Sizes 20, 30, 40 with extent 75 take 40 and 30 but
// not 20, giving 1. Uniformly, 10 items of 20 in 90 pixels fit 4, giving 6.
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
  // When even the last item is larger than the extent, the loop takes nothing, and the last item
  // still has to be reachable as the first visible one.
  return i == count_ ? count_ - 1 : i;
}

// Counts whole items, so 20-pixel items in 90 pixels give 4. The minimum of 1 lets a page step
// move past an item larger than the view.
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

// Counts a partly visible last item too: 20-pixel items in 90 pixels give (90 + 19) / 20 = 5,
// where fitting gives 4.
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

// ---- GridModel

void GridModel::apply_flavour(const Flavour& flavour) {
  // The flavour must be stored before anything asks has_store(), which reads it.
  flavour_ = flavour;
  row = col = -1;
  anchor = last_clicked = -1;
  dragging = false;
  int r = rows_.count(), c = cols_.count();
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

// Indices that pointed at removed rows become -1 instead of moving to a neighbour. The scroll
// limit depends on the new count, so clamping comes last.
bool GridModel::set_rows(int count) {
  if (count < 0) return false;
  rows_.resize(count, default_height_);
  if (has_store()) store_.resize(count, cols());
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
  // top_pos is a sum of sizes above the first visible row, so it is stale as soon as those sizes
  // change.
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

// Without per-column alignments the column is ignored and one value serves the whole grid;
// set_alignment then writes that same value.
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

// An index outside 0..rows() means append, and a sorted list box replaces the given index by the
// text's place. Without a store the text is dropped and just the row is added.
int GridModel::add_item(const Text& item, int index) {
  if (cols() == 0) {
    new_row = -1;
    return -1;
  }
  if (index < 0 || index > rows()) index = rows();
  std::vector<Text> fields = split_fields(item, cols());
  if (has_store()) {
    if (flavour_.list_box && sorted) index = store_.sorted_place(fields[0]);
    store_.insert_row(index);
    for (size_t i = 0; i < fields.size(); ++i) store_.cell(index, static_cast<int>(i)).text = std::move(fields[i]);
  }
  rows_.insert(index, default_height_);
  new_row = index;
  // Rows at or after the insertion point move down by one, so indices to them follow: with the
  // current row at 4, an insert at 4 makes it 5.
  if (row >= index) ++row;
  if (anchor >= index) ++anchor;
  if (last_clicked >= index) ++last_clicked;
  // Inserting above the view moves top along with its row, so the same rows stay on screen. An
  // insert exactly at top is different: the new row becomes the first visible one.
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
  // A negative index means the last row.
  if (index < 0) index = rows() - 1;
  new_row = index;
  // The height has to be read before the row goes, because it is taken off top_pos further down.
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

// Turning sorting off leaves the rows in their present order. Selected flags travel with their
// rows in the store, but the heights and remembered indices live outside it and are moved here.
bool GridModel::set_sorted(bool on) {
  if (!flavour_.list_box) return false;
  sorted = on;
  if (!on || !has_store()) return true;
  std::vector<int> order = store_.sort();
  rows_.permute(order);
  // Finds where an old index ended up. With order {1, 2, 0}, old row 0 is now row 2; -1 stays -1.
  auto follow = [&](int old) {
    if (old < 0) return old;
    return static_cast<int>(std::find(order.begin(), order.end(), old) - order.begin());
  };
  row = follow(row);
  anchor = follow(anchor);
  last_clicked = follow(last_clicked);
  resync_positions();
  return true;
}

// Measures from the first visible row and column. The outputs are written only on success.
bool GridModel::hit(int16_t x, int16_t y, int* hit_row, int* hit_col) const {
  int r = rows_.item_at(top, y);
  int c = cols_.item_at(left, x);
  if (r < 0 || c < 0) return false;
  *hit_row = r;
  *hit_col = c;
  return true;
}

// Cells before the first visible row or column get negative coordinates. Both r and c must be
// valid indices, since individual sizes are read by them.
void GridModel::cell_rect(int r, int c, int32_t* x, int32_t* y, int32_t* w, int32_t* h) const {
  *x = cols_.distance(left, c);
  *y = rows_.distance(top, r);
  *w = cols_.size(c);
  *h = rows_.size(r);
}

int GridModel::visible_rows() const { return rows_.showing(top, view_height); }
int GridModel::visible_cols() const { return cols_.showing(left, view_width); }

bool GridModel::row_visible(int r) const { return r >= top && r < top + visible_rows(); }
bool GridModel::col_visible(int c) const { return c >= left && c < left + visible_cols(); }

// Without multi-select, the selection type decides how the current cell spreads: over its row, its
// column or itself. In the multi-select modes whole rows count and c is ignored.
bool GridModel::is_selected(int r, int c, bool enabled_or_design) const {
  switch (multi) {
    case MultiSelect::None:
      if (!enabled_or_design) return false;
      switch (selection) {
        case SelectionType::Row: return r == row;
        case SelectionType::Col: return c == col;
        case SelectionType::Cell: return r == row && c == col;
        default: return false;
      }
    case MultiSelect::Simple: return has_store() ? store_.selected(r) : r == row;
    case MultiSelect::Extended:
      // During a drag the store is not yet up to date, so rows between anchor and current row show
      // the state they will get at release.
      if (dragging && anchor >= 0 && row >= 0 && r >= std::min(anchor, row) && r <= std::max(anchor, row)) {
        return drag_state_;
      }
      return has_store() ? store_.selected(r) : r == row;
  }
  return false;
}

int GridModel::selected_count() const {
  if (multi == MultiSelect::None || !has_store()) return row >= 0 ? 1 : 0;
  return store_.selected_count();
}

bool GridModel::row_selected(int r) const {
  if (multi == MultiSelect::None || !has_store()) return r == row;
  return store_.selected(r);
}

// A negative row clears the whole selection, which press uses before it applies a new range.
void GridModel::select_only(int r) {
  if (!has_store()) return;
  store_.clear_selection();
  if (r >= 0) store_.set_selected(r, true);
}

// Both ends are included and may come in either order; a negative end makes the call do nothing.
void GridModel::apply_range(int from, int to, bool state) {
  if (!has_store() || from < 0 || to < 0) return;
  for (int i = std::min(from, to); i <= std::max(from, to); ++i) store_.set_selected(i, state);
}

// Moves the current cell without touching the selected flags or scrolling; callers do that
// themselves.
Outcome GridModel::select_cell(int r, int c) {
  Outcome out;
  if (r != row || c != col) {
    row = r;
    col = c;
    out.cell_changed = out.repaint = true;
  }
  return out;
}

Outcome GridModel::press(int r, int c) {
  Outcome out;
  switch (multi) {
    case MultiSelect::None: return select_cell(r, c);
    case MultiSelect::Simple:
      if (has_store()) store_.set_selected(r, !store_.selected(r));
      anchor = r;
      break;
    case MultiSelect::Extended:
      if (shift_held && anchor >= 0) {
        // The anchor's state must be read before select_only(-1) clears it. With Ctrl also held,
        // the range takes that state and other rows keep theirs; with Shift alone, the range
        // becomes the whole selection.
        bool state = has_store() ? store_.selected(anchor) : true;
        if (!ctrl_held) select_only(-1);
        apply_range(anchor, r, ctrl_held ? state : true);
        // The range is already in the store, so release has nothing to apply.
        dragging = false;
      } else if (ctrl_held) {
        if (has_store()) store_.set_selected(r, !store_.selected(r));
        anchor = r;
        // Read after the toggle: Ctrl on a selected row clears it, and dragging on from there
        // clears the rows passed over.
        drag_state_ = has_store() ? store_.selected(r) : true;
        dragging = true;
      } else {
        select_only(r);
        anchor = r;
        drag_state_ = true;
        dragging = true;
      }
      break;
  }
  out = select_cell(r, c);
  // Set after select_cell because its result replaces out; a press on the current cell can change
  // the selection without moving the cell.
  out.selection_changed = out.repaint = true;
  return out;
}

Outcome GridModel::drag_to(int r, int c) {
  if (r == row && c == col) return Outcome{};
  switch (multi) {
    case MultiSelect::None: return select_cell(r, c);
    case MultiSelect::Simple: {
      // Toggles on entering another row, not on moving between columns of one row. The test must
      // come before select_cell, which overwrites row.
      if (r != row && has_store()) store_.set_selected(r, !store_.selected(r));
      Outcome out = select_cell(r, c);
      out.selection_changed = true;
      return out;
    }
    case MultiSelect::Extended: {
      // In an ordinary drag nothing is written here: moving row is enough, because is_selected
      // derives the range from it.
      if (!dragging && anchor >= 0) {
        // A Shift press goes on extending from the anchor as the pointer moves.
        bool state = has_store() ? store_.selected(anchor) : true;
        if (!ctrl_held) select_only(-1);
        apply_range(anchor, r, ctrl_held ? state : true);
      }
      Outcome out = select_cell(r, c);
      out.selection_changed = true;
      return out;
    }
  }
  return Outcome{};
}

Outcome GridModel::release() {
  Outcome out;
  if (dragging) {
    // This is where a dragged range becomes permanent. If anchor or row has become -1 meanwhile,
    // apply_range ignores it.
    apply_range(anchor, row, drag_state_);
    dragging = false;
    out.repaint = true;
  }
  last_clicked = row;
  return out;
}

void GridModel::key_up(long key) {
  if (key == kKeyShift) shift_held = false;
  if (key == kKeyControl) ctrl_held = false;
}

namespace {

// The first item one screen back from first: the items that fit wholly above it.
int screen_back(const Axis& axis, int first, int32_t extent) {
  int n = 0;
  int32_t sum = 0;
  for (int i = first - 1; i >= 0 && sum + axis.size(i) <= extent; --i, ++n) sum += axis.size(i);
  return first - std::max(n, 1);
}

}  // namespace

bool GridModel::page_rows(int direction) {
  int target = direction < 0 ? screen_back(rows_, top, view_height) : top + rows_.fitting(top, view_height);
  return scroll_rows_to(target);
}

bool GridModel::page_cols(int direction) {
  int target = direction < 0 ? screen_back(cols_, left, view_width) : left + cols_.fitting(left, view_width);
  return scroll_cols_to(target);
}

// Moves the view and leaves the current cell where it is.
Outcome GridModel::page(int direction) {
  Outcome out;
  out.top_changed = out.repaint = page_rows(direction);
  return out;
}

Outcome GridModel::move_row_by_key(int target) {
  Outcome out;
  bool range_selected = false;
  if (multi == MultiSelect::Extended && has_store()) {
    if (shift_held) {
      // With no anchor yet, the range starts at the current row, so this has to run before
      // select_cell changes row.
      if (anchor < 0) anchor = row >= 0 ? row : target;
      bool state = store_.selected(anchor);
      // The range copies the anchor's state, so extending from an unselected anchor clears rows.
      apply_range(anchor, target, state);
      range_selected = true;
    } else {
      select_only(target);
      anchor = target;
    }
    out.selection_changed = out.repaint = true;
  }
  (void)range_selected;
  // A current row needs a column too, so a missing one becomes 0 if there are columns.
  int c = col < 0 && cols() > 0 ? 0 : col;
  Outcome moved = select_cell(target, c);
  Outcome shown = scroll_into_view();
  out.cell_changed = moved.cell_changed;
  out.top_changed = shown.top_changed;
  out.left_changed = shown.left_changed;
  out.repaint = out.repaint || moved.repaint || shown.repaint;
  return out;
}

Outcome GridModel::key_down(long key) {
  Outcome out;
  switch (key) {
    case kKeyLineFeed:
    case kKeyReturn: out.enter = true; return out;
    case kKeyShift: shift_held = true; return out;
    case kKeyControl: ctrl_held = true; return out;
    case kKeyPageUp: return page(-1);
    case kKeyPageDown: return page(1);
    case kKeyHome:
    case kKeyEnd: {
      if (rows() == 0) break;
      int target = key == kKeyHome ? 0 : rows() - 1;
      if (multi == MultiSelect::Extended && has_store()) {
        if (shift_held) {
          if (anchor < 0) anchor = row >= 0 ? row : target;
          // Unlike the arrow keys, Shift with Home or End selects the range whatever the anchor's
          // state.
          apply_range(anchor, target, true);
          Outcome moved = select_cell(target, col < 0 && cols() > 0 ? 0 : col);
          Outcome shown = scroll_into_view();
          moved.top_changed = shown.top_changed;
          moved.left_changed = shown.left_changed;
          moved.selection_changed = moved.repaint = true;
          return moved;
        }
      }
      return move_row_by_key(target);
    }
    case kKeyUp:
    case kKeyDown: {
      if (rows() == 0) break;
      int step = key == kKeyUp ? -1 : 1;
      // Without a current row there is nothing to step from, so the arrows page the view.
      if (row < 0) return page(step);
      // With whole columns selected, up and down scroll by a row instead of moving the cell.
      if (selection == SelectionType::Col) {
        int old = top;
        scroll_rows_to(top + step);
        out.top_changed = out.repaint = top != old;
        return out;
      }
      int target = row + step;
      if (target < 0 || target >= rows()) {
        // At the edge nothing moves; a plain extended press there keeps that row alone.
        if (multi == MultiSelect::Extended && has_store() && !shift_held) {
          select_only(row);
          anchor = row;
          out.selection_changed = out.repaint = true;
        }
        return out;
      }
      return move_row_by_key(target);
    }
    case kKeyLeft:
    case kKeyRight: {
      if (cols() == 0) break;
      int step = key == kKeyLeft ? -1 : 1;
      if (selection == SelectionType::Row) {
        int old = left;
        scroll_cols_to(left + step);
        out.left_changed = out.repaint = left != old;
        return out;
      }
      // The clamp needs at least one column, which the check above ensures. At either edge the
      // target equals the current column and select_cell reports no change.
      int target = std::clamp(col + step, 0, cols() - 1);
      if (col < 0) target = 0;
      int r = row < 0 && rows() > 0 ? 0 : row;
      if (r < 0) return out;
      Outcome moved = select_cell(r, target);
      Outcome shown = scroll_into_view();
      moved.top_changed = shown.top_changed;
      moved.left_changed = shown.left_changed;
      moved.repaint = moved.repaint || shown.repaint;
      return moved;
    }
    default: break;
  }
  // Reached for unknown keys and for moves in an empty grid.
  out.handled = false;
  return out;
}

// Passing -1 leaves no current row. Setting the row it already has reports handled as false and
// changes nothing.
Outcome GridModel::put_row(int r) {
  Outcome out;
  if (rows() == 0 || cols() == 0 || r < -1 || r >= rows() || r == row) {
    out.handled = false;
    return out;
  }
  if (flavour_.list_box && has_store()) {
    // The flag moves from the old row to the new one, so this must run while row still holds the
    // old index.
    if (row >= 0) store_.set_selected(row, false);
    if (r >= 0) store_.set_selected(r, true);
  }
  row = r;
  anchor = last_clicked = r;
  if (r >= 0 && col < 0) col = 0;
  Outcome shown = scroll_into_view();
  out.cell_changed = out.repaint = true;
  out.top_changed = shown.top_changed;
  out.left_changed = shown.left_changed;
  return out;
}

Outcome GridModel::put_col(int c) {
  Outcome out;
  if (rows() == 0 || cols() == 0 || c < -1 || c >= cols() || c == col) {
    out.handled = false;
    return out;
  }
  col = c;
  if (c >= 0 && row < 0) row = 0;
  Outcome shown = scroll_into_view();
  out.cell_changed = out.repaint = true;
  out.top_changed = shown.top_changed;
  out.left_changed = shown.left_changed;
  return out;
}

// Where no separate flags apply, being selected means being the current row, so this moves or
// clears that row. Otherwise it sets the flag and leaves the current cell alone.
Outcome GridModel::put_selected(int r, bool on) {
  Outcome out;
  if (r < 0 || r >= rows()) {
    out.handled = false;
    return out;
  }
  if (multi == MultiSelect::None || !has_store()) {
    if (on && r != row) {
      row = anchor = r;
      if (col < 0 && cols() > 0) col = 0;
      out.cell_changed = true;
    } else if (!on && r == row) {
      row = anchor = -1;
      out.cell_changed = true;
    }
  } else {
    store_.set_selected(r, on);
  }
  out.selection_changed = out.repaint = true;
  return out;
}

void GridModel::set_multi(MultiSelect m) {
  multi = m;
  if (has_store()) store_.clear_selection();
  row = anchor = last_clicked = -1;
  col = 0;
  dragging = false;
}

bool GridModel::scroll_rows_to(int first) {
  // last_top() is at least 0, so the clamp range is valid even for an empty grid, and callers may
  // pass targets beyond either end.
  first = std::clamp(first, 0, last_top());
  if (first == top) return false;
  // The distance is measured from the old top, so it must be added before top changes; scrolling
  // back adds a negative amount.
  top_pos += rows_.distance(top, first);
  top = first;
  return true;
}

bool GridModel::scroll_cols_to(int first) {
  first = std::clamp(first, 0, last_left());
  if (first == left) return false;
  left_pos += cols_.distance(left, first);
  left = first;
  return true;
}

void GridModel::clamp_scroll() {
  top = std::clamp(top, 0, last_top());
  left = std::clamp(left, 0, last_left());
  resync_positions();
}

// Recomputes from the first item instead of adjusting by a difference, so it is right after any
// change of sizes.
void GridModel::resync_positions() {
  top_pos = rows_.position(top);
  left_pos = cols_.position(left);
}

namespace {

GridModel::BarRange bar_for(const Axis& axis, int first, int16_t extent) {
  GridModel::BarRange range{};
  int32_t total = axis.total();
  range.needed = axis.count() > 0 && total > extent;
  // The same limit that scrolling clamps to, so the bar's end matches the last reachable position.
  range.max = axis.last_first(extent);
  // The average number of items per screen: 100 rows totalling 2300 pixels in a view of 230 give
  // 10. The 64-bit product avoids overflow with many items.
  range.large =
      total > 0 ? static_cast<int>(static_cast<int64_t>(axis.count()) * std::max<int16_t>(extent, 0) / total) : 1;
  range.large = std::max(range.large, 1);
  range.position = first;
  return range;
}

}  // namespace

GridModel::BarRange GridModel::row_bar() const { return bar_for(rows_, top, view_height); }
GridModel::BarRange GridModel::col_bar() const { return bar_for(cols_, left, view_width); }

// Scrolls no further than needed, and not at all when the current cell already fits or there is
// none.
Outcome GridModel::scroll_into_view() {
  Outcome out;
  auto first_showing = [](const Axis& axis, int index, int first, int32_t extent) {
    if (index < 0 || index >= axis.count()) return first;
    if (index < first) return index;
    if (axis.distance(first, index) + axis.size(index) <= extent) return first;
    // The smallest first from which index still fits wholly (or index itself).
    int f = index;
    int32_t sum = axis.size(index);
    while (f > 0 && sum + axis.size(f - 1) <= extent) sum += axis.size(--f);
    return f;
  };
  int old_top = top, old_left = left;
  scroll_rows_to(first_showing(rows_, row, top, view_height));
  scroll_cols_to(first_showing(cols_, col, left, view_width));
  out.top_changed = top != old_top;
  out.left_changed = left != old_left;
  out.repaint = out.top_changed || out.left_changed;
  return out;
}

}  // namespace kz::grid
