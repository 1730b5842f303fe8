// The grid's hit test, current cell and selection under the pointer and from the properties.
#include "controls/grid/grid_model.h"

#include <algorithm>

namespace kz::grid {

// Both outputs are left untouched when the point lies beyond the last row or column.
bool GridModel::hit(int16_t x, int16_t y, int* hit_row, int* hit_col) const {
  int r = rows_.item_at(top, y);
  int c = cols_.item_at(left, x);
  if (r < 0 || c < 0) return false;
  *hit_row = r;
  *hit_col = c;
  return true;
}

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

// The enabled flag matters only without multiple selection, where the current cell stands for the
// selection.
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
      // While a drag is under way the store is not yet written, so rows between the anchor and the
      // current row are reported with the state the drag will give them.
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

// A negative row clears the selection and selects nothing, which callers use as a plain clear.
void GridModel::select_only(int r) {
  if (!has_store()) return;
  store_.clear_selection();
  if (r >= 0) store_.set_selected(r, true);
}

// Both ends are included and may come in either order. A negative end, such as an unset anchor,
// makes this do nothing.
void GridModel::apply_range(int from, int to, bool state) {
  if (!has_store() || from < 0 || to < 0) return;
  for (int i = std::min(from, to); i <= std::max(from, to); ++i) store_.set_selected(i, state);
}

// Moves the current cell without touching the store or the scroll position; the same cell again
// yields an empty outcome.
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
      // Shift writes its range to the store at once, so no drag is left pending. Alone it replaces
      // the selection; with Control it keeps the other rows and gives the range the anchor's
      // state. Without an anchor the press is treated as one without Shift.
      if (shift_held && anchor >= 0) {
        bool state = has_store() ? store_.selected(anchor) : true;
        if (!ctrl_held) select_only(-1);
        apply_range(anchor, r, ctrl_held ? state : true);
        dragging = false;
      } else if (ctrl_held) {
        if (has_store()) store_.set_selected(r, !store_.selected(r));
        anchor = r;
        // The drag carries the row's state after the toggle: Control pressed on selected row 4 and
        // dragged to 7 deselects rows 4 to 7 on release.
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
  // This replaces the whole outcome, so the selection flags must be set after it.
  out = select_cell(r, c);
  out.selection_changed = out.repaint = true;
  return out;
}

Outcome GridModel::drag_to(int r, int c) {
  if (r == row && c == col) return Outcome{};
  switch (multi) {
    case MultiSelect::None: return select_cell(r, c);
    case MultiSelect::Simple: {
      // Toggles a row only on entering it; moving between columns of the same row must not flip it
      // back.
      if (r != row && has_store()) store_.set_selected(r, !store_.selected(r));
      Outcome out = select_cell(r, c);
      out.selection_changed = true;
      return out;
    }
    case MultiSelect::Extended: {
      // During a pending drag this is skipped: only the current row moves, is_selected shows the
      // range, and release stores it.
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

// Writes the pending range from the anchor to the current row, then ends the drag so that
// is_selected reads the store again.
Outcome GridModel::release() {
  Outcome out;
  if (dragging) {
    apply_range(anchor, row, drag_state_);
    dragging = false;
    out.repaint = true;
  }
  last_clicked = row;
  return out;
}

Outcome GridModel::put_row(int r) {
  if (!takes_put(r, rows(), row)) return Outcome::not_handled();
  // The old row has to be deselected before row is overwritten below. Either side may be negative,
  // meaning no row.
  if (flavour_.list_box && has_store()) {
    if (row >= 0) store_.set_selected(row, false);
    if (r >= 0) store_.set_selected(r, true);
  }
  row = r;
  // A later Shift selection therefore extends from the row set here.
  anchor = last_clicked = r;
  if (r >= 0 && col < 0) col = 0;
  Outcome moved;
  moved.cell_changed = moved.repaint = true;
  return shown(moved);
}

Outcome GridModel::put_col(int c) {
  if (!takes_put(c, cols(), col)) return Outcome::not_handled();
  col = c;
  if (c >= 0 && row < 0) row = 0;
  Outcome moved;
  moved.cell_changed = moved.repaint = true;
  return shown(moved);
}

// Without a multiple selection store, selecting a row means making it current, and deselecting the
// current row leaves none. Otherwise only the store changes and the current cell stays.
Outcome GridModel::put_selected(int r, bool on) {
  if (r < 0 || r >= rows()) return Outcome::not_handled();
  Outcome out;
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

// Changing the mode drops the selection, the anchor and any drag, as their meaning depends on the
// mode.
void GridModel::set_multi(MultiSelect m) {
  multi = m;
  if (has_store()) store_.clear_selection();
  row = anchor = last_clicked = -1;
  col = 0;
  dragging = false;
}

}  // namespace kz::grid
