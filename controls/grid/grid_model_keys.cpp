/*
 * Turns key presses into scrolling, current cell moves and row selection. Key down and key up
 * record whether Shift and Control are held, and later key and pointer handling reads that state.
 * Row moves go through one helper that updates the selection first, then the current cell, then
 * scrolls it into view. Paging only scrolls and leaves the current cell where it is. Keys with no
 * use here are returned as not handled.
 */
#include "controls/grid/grid_model.h"

#include <algorithm>

namespace kz::grid {

void GridModel::key_up(long key) {
  if (key == kKeyShift) shift_held = false;
  if (key == kKeyControl) ctrl_held = false;
}

namespace {

// The first item one screen back from first: the items that fit wholly above it.
int screen_back(const Axis& axis, int first, int32_t extent) {
  // At least one item is stepped over, even one taller than the screen. With rows of 20, a height
  // of 50 and first 10, rows 9 and 8 fit and the result is 8. From first 0 the result is -1, which
  // the scroll methods clamp.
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

Outcome GridModel::page(int direction) {
  Outcome out;
  out.top_changed = out.repaint = page_rows(direction);
  return out;
}

// The target must be a valid row. The store changes only in Extended mode; otherwise this just
// moves the current cell and shows it.
Outcome GridModel::move_row_by_key(int target) {
  Outcome out;
  bool range_selected = false;
  if (multi == MultiSelect::Extended && has_store()) {
    if (shift_held) {
      // The anchor stays put while Shift is held, so successive presses extend from the same row.
      // Without one, the row current before the move becomes the anchor, which is why this runs
      // ahead of select_cell.
      if (anchor < 0) anchor = row >= 0 ? row : target;
      // The range copies the anchor's own state, so extending from an unselected anchor deselects
      // the rows passed.
      bool state = store_.selected(anchor);
      apply_range(anchor, target, state);
      range_selected = true;
    } else {
      select_only(target);
      anchor = target;
    }
    out.selection_changed = out.repaint = true;
  }
  (void)range_selected;
  int c = col < 0 && cols() > 0 ? 0 : col;
  Outcome moved = select_cell(target, c);
  out.cell_changed = moved.cell_changed;
  out.repaint = out.repaint || moved.repaint;
  return shown(out);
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
      // With no rows there is no target, and the key falls through to the not handled result.
      if (rows() == 0) break;
      int target = key == kKeyHome ? 0 : rows() - 1;
      if (multi == MultiSelect::Extended && has_store()) {
        if (shift_held) {
          if (anchor < 0) anchor = row >= 0 ? row : target;
          // Here the range is always selected, whatever the anchor's state, unlike the single-step
          // move.
          apply_range(anchor, target, true);
          Outcome moved = select_cell(target, col < 0 && cols() > 0 ? 0 : col);
          moved.selection_changed = moved.repaint = true;
          return shown(moved);
        }
      }
      return move_row_by_key(target);
    }
    case kKeyUp:
    case kKeyDown: {
      if (rows() == 0) break;
      int step = key == kKeyUp ? -1 : 1;
      // With no current row, the arrows page the view instead of picking a row.
      if (row < 0) return page(step);
      // When whole columns are selected, up and down scroll by one row and leave the current cell
      // alone.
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
      // Whole-row selection has no use for a current column, so the view scrolls sideways instead.
      if (selection == SelectionType::Row) {
        int old = left;
        scroll_cols_to(left + step);
        out.left_changed = out.repaint = left != old;
        return out;
      }
      // At the first or last column the target equals the current one: the cell does not change,
      // but shown still scrolls it back into view.
      int target = std::clamp(col + step, 0, cols() - 1);
      if (col < 0) target = 0;
      int r = row < 0 && rows() > 0 ? 0 : row;
      if (r < 0) return out;
      return shown(select_cell(r, target));
    }
    default: break;
  }
  out.handled = false;
  return out;
}

}  // namespace kz::grid
