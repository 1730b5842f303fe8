/*
 * Moves the first visible row and column and keeps their pixel positions in step. Scrolling
 * adjusts a position by the distance travelled, while clamp_scroll recomputes both from the start
 * of the axis. Scroll bar figures are derived from the same state, and cell moves finish by
 * scrolling the current cell into view.
 */
#include "controls/grid/grid_model.h"

#include <algorithm>

namespace kz::grid {

// Out-of-range targets are clamped, so callers may pass top - 1 at row 0; the result tells whether
// the view moved.
bool GridModel::scroll_rows_to(int first) {
  first = std::clamp(first, 0, last_top());
  if (first == top) return false;
  // The distance is measured from the old top, so this must come before top is overwritten.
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

void GridModel::resync_positions() {
  top_pos = rows_.position(top);
  left_pos = cols_.position(left);
}

namespace {

GridModel::BarRange bar_for(const Axis& axis, int first, int16_t extent) {
  GridModel::BarRange range{};
  int32_t total = axis.total();
  // Content that exactly fills the extent needs no bar.
  range.needed = axis.count() > 0 && total > extent;
  range.max = axis.last_first(extent);
  // A page is the average number of items per extent: 100 rows totalling 2000 in a height of 200
  // give 10. The product is taken in 64 bits, and the result is raised to at least 1 below.
  range.large =
      total > 0 ? static_cast<int>(static_cast<int64_t>(axis.count()) * std::max<int16_t>(extent, 0) / total) : 1;
  range.large = std::max(range.large, 1);
  range.position = first;
  return range;
}

}  // namespace

GridModel::BarRange GridModel::row_bar() const { return bar_for(rows_, top, view_height); }
GridModel::BarRange GridModel::col_bar() const { return bar_for(cols_, left, view_width); }

Outcome GridModel::scroll_into_view() {
  Outcome out;
  auto first_showing = [](const Axis& axis, int index, int first, int32_t extent) {
    if (index < 0 || index >= axis.count()) return first;
    if (index < first) return index;
    if (axis.distance(first, index) + axis.size(index) <= extent) return first;
    // The smallest first from which index still fits wholly (or index itself).
    int f = index;
    // With rows of 20, an extent of 50 and index 5, row 4 fits as well but row 3 would make 60, so
    // the answer is 4.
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

// Call this after the row and column are set, as it scrolls to them. The scroll flags of the given
// outcome are replaced, while its repaint flag is kept.
Outcome GridModel::shown(Outcome moved) {
  Outcome view = scroll_into_view();
  moved.top_changed = view.top_changed;
  moved.left_changed = view.left_changed;
  moved.repaint = moved.repaint || view.repaint;
  return moved;
}

}  // namespace kz::grid
