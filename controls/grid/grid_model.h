#pragma once
// The grid's table without a window: the cell store (texts, per-cell data, per-row
// selected flags, sorting), the row and column sizes, the current cell and the
// selection rules of pointer and keys. The control on top paints and fires events
// from what these operations report.
#include <cstdint>
#include <string>
#include <vector>

#include "controls/grid/row_order.h"

namespace kz::grid {

using Text = std::u16string;

enum class SelectionType : int16_t { None = 0, Cell = 1, Row = 2, Col = 3 };
enum class MultiSelect : int16_t { None = 0, Simple = 1, Extended = 2 };

// Key codes the grid acts on (the host's virtual-key values).
enum Key : long {
  kKeyLineFeed = 10,
  kKeyReturn = 13,
  kKeyShift = 0x10,
  kKeyControl = 0x11,
  kKeyPageUp = 0x21,
  kKeyPageDown = 0x22,
  kKeyEnd = 0x23,
  kKeyHome = 0x24,
  kKeyLeft = 0x25,
  kKeyUp = 0x26,
  kKeyRight = 0x27,
  kKeyDown = 0x28,
};

struct Cell {
  Text text;
  int32_t data = 0;
};

// Texts compare code unit by code unit; a shorter text that is a prefix sorts first.
bool text_less(const Text& a, const Text& b);

// The item split at TAB: one field per column, the last column keeps the rest.
std::vector<Text> split_fields(const Text& item, int cols);

// Rows of cells in row order, each row with its selected flag.
class CellStore {
 public:
  void reset(int rows, int cols);
  int rows() const { return order_.size(); }
  int cols() const { return cols_; }
  bool contains(int row, int col) const { return row >= 0 && row < rows() && col >= 0 && col < cols_; }
  const Cell& cell(int row, int col) const { return at(row).cells[col]; }
  // Texts change here, so that a row's sort key stays that of its first column.
  void set_text(int row, int col, Text text);
  void set_data(int row, int col, int32_t data) { at(row).cells[col].data = data; }
  bool selected(int row) const { return at(row).selected; }
  void set_selected(int row, bool on) { at(row).selected = on; }
  void clear_selection();
  int selected_count() const;
  // A row at index (0 .. rows()) with texts in its first cells, the others empty.
  void insert_row(int index, std::vector<Text> texts = {});
  // The row's place in a store sorted by column 0 (after equal texts).
  int sorted_place(const Text& first) const;
  void remove_row(int index);
  void clear_texts();
  // Sorts the rows by column 0 (equal texts keep their order); returns the old index
  // of each new row.
  std::vector<int> sort();
  // Grows or shrinks at the end (rows) and on the right (columns).
  void resize(int rows, int cols);

 private:
  struct Row {
    std::vector<Cell> cells;
    bool selected = false;
  };
  Row& at(int row) { return slab_[order_[row]]; }
  const Row& at(int row) const { return slab_[order_[row]]; }
  const Text& key(uint32_t id) const;
  // The rows in the order of ids, each with the sort key of its first text.
  void arrange(const std::vector<uint32_t>& ids);
  // Rows live in a slab and the table order is a list of slab indices, so that a row
  // inserted in the middle moves indices, not rows.
  std::vector<Row> slab_;
  RowOrder order_;
  std::vector<uint32_t> free_;
  int cols_ = 0;
};

// The sizes along one direction: one uniform size, or one entry per row (column).
class Axis {
 public:
  void reset(int count, int16_t size, bool per_item);
  int count() const { return count_; }
  bool per_item() const { return per_item_; }
  int16_t uniform() const { return uniform_; }
  int16_t size(int index) const { return per_item_ ? sizes_[index] : uniform_; }
  void set_size(int index, int16_t size);
  void set_uniform(int16_t size);
  void fill(int16_t size);  // every entry (per-item) takes size
  void insert(int index, int16_t size);
  void remove(int index);
  void resize(int count, int16_t size);         // grows or shrinks at the end
  void permute(const std::vector<int>& order);  // entry i takes the old entry order[i]
  // Pixels from the leading edge of from to that of to (negative when to is before).
  int32_t distance(int from, int to) const;
  // Items from first at least partly inside extent.
  int showing(int first, int32_t extent) const;
  // Pixel position of the item's leading edge from the first item.
  int32_t position(int index) const;
  // The item containing offset pixels past the leading edge of first; -1 past the end.
  int item_at(int first, int32_t offset) const;
  // The last index that can still be the first visible one with extent pixels shown.
  int last_first(int32_t extent) const;
  // Items from first that fit wholly in extent (at least 1 when any exists).
  int fitting(int first, int32_t extent) const;
  int32_t total() const { return position(count_); }

 private:
  std::vector<int16_t> sizes_;
  int count_ = 0;
  int16_t uniform_ = 0;
  bool per_item_ = false;
};

// What an operation changed, for the control to repaint and fire.
struct Outcome {
  bool handled = true;
  bool cell_changed = false;  // (row, col) differs from before
  bool selection_changed = false;
  bool top_changed = false;
  bool left_changed = false;
  bool enter = false;    // Enter was pressed
  bool repaint = false;  // anything changed on screen

  static Outcome not_handled() {
    Outcome out;
    out.handled = false;
    return out;
  }
};

class GridModel {
 public:
  struct Flavour {
    bool strings = true;  // a cell store
    bool multi = false;
    bool row_heights = false;
    bool col_widths = false;
    bool col_alignments = false;
    bool wrapping = false;
    bool list_box = false;
  };

  GridModel() {
    apply_flavour(Flavour{});
    row = col = 0;
  }

  // Records the flavour and makes the store and sizes for the current counts.
  void apply_flavour(const Flavour& flavour);
  const Flavour& flavour() const { return flavour_; }

  int rows() const { return rows_.count(); }
  int cols() const { return cols_.count(); }
  Axis& row_axis() { return rows_; }
  Axis& col_axis() { return cols_; }
  const Axis& row_axis() const { return rows_; }
  const Axis& col_axis() const { return cols_; }
  CellStore& store() { return store_; }
  const CellStore& store() const { return store_; }
  bool has_store() const { return flavour_.strings; }

  // Changes the counts, keeping what fits; false when the count is negative.
  bool set_rows(int count);
  bool set_cols(int count);
  int16_t default_row_height() const { return default_height_; }
  int16_t default_col_width() const { return default_width_; }
  void set_default_row_height(int16_t h, bool design_mode);
  void set_default_col_width(int16_t w, bool design_mode);
  int16_t alignment(int col) const;
  bool set_alignment(int col, int16_t value);
  int16_t default_alignment = 0;

  // State.
  int row = 0, col = 0, anchor = -1, last_clicked = -1, new_row = -1;
  int top = 0, left = 0;              // first visible row and column
  int32_t top_pos = 0, left_pos = 0;  // their pixel positions
  SelectionType selection = SelectionType::Cell;
  MultiSelect multi = MultiSelect::None;
  bool sorted = false;
  bool shift_held = false, ctrl_held = false;
  bool dragging = false;  // an extended-select press is extending a range
  int16_t view_width = 0, view_height = 0;

  // Adds a row (see AddItem); returns the row's index, or -1 with no columns.
  int add_item(const Text& item, int index);
  // Removes a row; false when there is nothing to remove at index.
  bool remove_item(int index);
  void clear() { store_.clear_texts(); }
  bool set_sorted(bool on);

  // The cell under (x, y) in view coordinates; false outside every row or column.
  bool hit(int16_t x, int16_t y, int* hit_row, int* hit_col) const;
  // The cell's rectangle in view coordinates.
  void cell_rect(int r, int c, int32_t* x, int32_t* y, int32_t* w, int32_t* h) const;
  // Rows (columns) at least partly visible from the first visible one.
  int visible_rows() const;
  int visible_cols() const;
  bool row_visible(int r) const;
  bool col_visible(int c) const;
  bool is_selected(int r, int c, bool enabled_or_design) const;
  int selected_count() const;
  bool row_selected(int r) const;

  // Pointer: press on a cell (after the hit test), drag to a cell, release.
  Outcome press(int r, int c);
  Outcome drag_to(int r, int c);
  Outcome release();
  Outcome key_down(long key);
  void key_up(long key);

  // Programmatic moves (Row and Col puts): S_FALSE cases return handled false.
  Outcome put_row(int r);
  Outcome put_col(int c);
  Outcome put_selected(int r, bool on);
  void set_multi(MultiSelect m);

  // Scrolling: first visible row (column) clamped to 0 .. last first.
  bool scroll_rows_to(int first);
  bool scroll_cols_to(int first);
  int last_top() const { return rows_.last_first(view_height); }
  int last_left() const { return cols_.last_first(view_width); }
  // One screen of rows (columns) back (direction < 0) or on; true when the view moved.
  bool page_rows(int direction);
  bool page_cols(int direction);
  // Scroll-bar numbers for a direction (rows or columns).
  struct BarRange {
    bool needed;
    int max, large, position;
  };
  BarRange row_bar() const;
  BarRange col_bar() const;
  // Brings the current cell into view.
  Outcome scroll_into_view();
  // A move of the current cell, with the scrolling that brings the cell into view.
  Outcome shown(Outcome moved);
  // After sizes changed before the first visible item: the stored positions follow.
  void resync_positions();

 private:
  Outcome select_cell(int r, int c);
  // Whether a Row (Col) put of index moves the current one: a put where there are no cells,
  // out of range or to where it is already is refused.
  bool takes_put(int index, int count, int current) const {
    return rows() > 0 && cols() > 0 && index >= -1 && index < count && index != current;
  }
  void select_only(int r);
  void apply_range(int from, int to, bool state);
  Outcome move_row_by_key(int target);
  Outcome page(int direction);
  void clamp_scroll();

  Flavour flavour_;
  CellStore store_;
  Axis rows_, cols_;
  std::vector<int16_t> alignments_;
  int16_t default_height_ = 23, default_width_ = 50;
  bool drag_state_ = false;  // the anchor row's state for a dragged range
  bool initialised_ = false;
};

}  // namespace kz::grid
