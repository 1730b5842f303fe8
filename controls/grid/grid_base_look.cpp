// The grid's row and column sizes and its look.
#include "controls/grid/grid_base.h"

#include <algorithm>

#include "module/automation.h"
#include "module/module.h"

namespace kz {

namespace {

// A row's height or a column's width: one size for all, or each item's own.
HRESULT axis_size(const grid::Axis& axis, short index, short* result) {
  if (!result) return E_POINTER;
  *result = 0;
  // With one size for all, the index is not looked at: index 99 in a table of 5 rows still gives
  // the uniform height and S_OK.
  if (!axis.per_item()) return value_out(result, axis.uniform());
  // Axis::size reads its entry without a range check, so the index is tested here; the caller gets
  // S_FALSE and the 0 stored above.
  if (index < 0 || index >= axis.count()) return S_FALSE;
  return value_out(result, axis.size(index));
}

}  // namespace

// Sets one size of an axis; false when nothing changed (or the index is outside the table).
HRESULT CGridBase::set_axis_size(grid::Axis& axis, short index, short value, bool* changed) {
  *changed = false;
  if (value < 0) return E_INVALIDARG;
  if (axis.per_item() && (index < 0 || index >= axis.count())) return S_FALSE;
  // Setting the size already in force is a success that leaves changed false, so the callers
  // repaint nothing.
  if (axis.per_item() ? axis.size(index) == value : axis.uniform() == value) return S_OK;
  axis.set_size(index, value);
  // A new size before the first visible row or column shifts that item's stored pixel position, so
  // the positions are brought up to date before the layout and the scroll bars.
  model_.resync_positions();
  layout();
  update_scroll_bars();
  *changed = true;
  return S_OK;
}

STDMETHODIMP CGridBase::get_RowHeight(short index, short* result) {
  return axis_size(model_.row_axis(), index, result);
}

STDMETHODIMP CGridBase::put_RowHeight(short index, short value) {
  bool changed = false;
  HRESULT hr = set_axis_size(model_.row_axis(), index, value, &changed);
  // With individual heights the rows above index stay where they are: a change to row 7 repaints
  // from row 7 down. A uniform height moves every row, so the repaint starts at row 0 whatever the
  // index was.
  if (changed) invalidate_rows_from(model_.row_axis().per_item() ? index : 0);
  return hr;
}

STDMETHODIMP CGridBase::get_ColWidth(short index, short* result) { return axis_size(model_.col_axis(), index, result); }

STDMETHODIMP CGridBase::put_ColWidth(short index, short value) {
  bool changed = false;
  HRESULT hr = set_axis_size(model_.col_axis(), index, value, &changed);
  if (changed) invalidate_all();
  return hr;
}

STDMETHODIMP CGridBase::get_ColAlignment(short index, short* result) {
  if (!result) return E_POINTER;
  *result = 0;
  // The index matters only when each column has its own alignment; GridModel::alignment then reads
  // its table unchecked, so the range must be tested first. Otherwise any index gives the common
  // alignment.
  if (model_.flavour().col_alignments && (index < 0 || index >= model_.cols())) return S_FALSE;
  return value_out(result, model_.alignment(index));
}

STDMETHODIMP CGridBase::put_ColAlignment(short index, short value) {
  if (value < 0 || value > 2) return E_INVALIDARG;
  // The value is already known to be 0 to 2, so a refusal here means that the column is outside
  // the table.
  if (!model_.set_alignment(index, value)) return S_FALSE;
  invalidate_all();
  return S_OK;
}

STDMETHODIMP CGridBase::get_DefaultRowHeight(short* result) { return value_out(result, model_.default_row_height()); }
STDMETHODIMP CGridBase::put_DefaultRowHeight(short value) {
  if (value < 0) return E_INVALIDARG;
  if (value == model_.default_row_height()) return S_OK;
  // In design mode the new default also overwrites individual row heights; at run time those stay,
  // and only rows added later take it. The model updates its own pixel positions, so only the
  // layout and the painting are left to do.
  model_.set_default_row_height(value, design_);
  layout();
  update_scroll_bars();
  invalidate_all();
  return S_OK;
}

STDMETHODIMP CGridBase::get_DefaultColWidth(short* result) { return value_out(result, model_.default_col_width()); }
STDMETHODIMP CGridBase::put_DefaultColWidth(short value) {
  if (value < 0) return E_INVALIDARG;
  if (value == model_.default_col_width()) return S_OK;
  // Individual column widths follow the same rule as the heights: overwritten in design mode, kept
  // at run time.
  model_.set_default_col_width(value, design_);
  layout();
  update_scroll_bars();
  invalidate_all();
  return S_OK;
}

// ---- look

STDMETHODIMP CGridBase::get_BackColor(long* result) { return value_out(result, back_); }
STDMETHODIMP CGridBase::put_BackColor(long value) {
  if (value == back_) return S_OK;
  back_ = value;
  invalidate_all();
  return S_OK;
}

STDMETHODIMP CGridBase::get_ForeColor(long* result) { return value_out(result, fore_); }
STDMETHODIMP CGridBase::put_ForeColor(long value) {
  if (value == fore_) return S_OK;
  fore_ = value;
  invalidate_all();
  return S_OK;
}

STDMETHODIMP CGridBase::GetTrueColors(long* ForeColor, long* BackColor) {
  // Both pointers are tested before either is written, so a failed call leaves both results
  // untouched.
  if (!ForeColor || !BackColor) return E_POINTER;
  *ForeColor = translate(fore_);
  *BackColor = translate(back_);
  return S_OK;
}

// A look property: a value in lo..hi, stored once, re-laid out and repainted.
HRESULT CGridBase::put_look(short* field, short value, short lo, short hi) {
  // A value out of range is refused with S_FALSE and the old look stays, whereas a negative size
  // in the setters above is an E_INVALIDARG error.
  if (value < lo || value > hi) return S_FALSE;
  if (value == *field) return S_OK;
  *field = value;
  layout();
  update_scroll_bars();
  invalidate_all();
  return S_OK;
}

STDMETHODIMP CGridBase::get_borderStyle(short* result) { return value_out(result, border_); }
STDMETHODIMP CGridBase::put_borderStyle(short value) { return put_look(&border_, value, 0, 1); }
STDMETHODIMP CGridBase::get_Appearance(short* result) { return value_out(result, appearance_); }
STDMETHODIMP CGridBase::put_Appearance(short value) { return put_look(&appearance_, value, -1, 4); }
STDMETHODIMP CGridBase::get_GridLines(short* result) { return value_out(result, grid_lines_); }
// The value is a pair of bits for paint_lines: 1 draws the line under each row, 2 the line to the
// right of each column, so 3 draws both and 0 neither.
STDMETHODIMP CGridBase::put_GridLines(short value) { return put_look(&grid_lines_, value, 0, 3); }
STDMETHODIMP CGridBase::get_ScrollBars(short* result) { return value_out(result, scroll_bars_); }
STDMETHODIMP CGridBase::put_ScrollBars(short value) { return put_look(&scroll_bars_, value, 0, 3); }

STDMETHODIMP CGridBase::get_Enabled(VARIANT_BOOL* result) { return bool_out(result, enabled_); }
STDMETHODIMP CGridBase::put_Enabled(VARIANT_BOOL value) {
  bool on = value != VARIANT_FALSE;
  if (on == enabled_) return S_OK;
  enabled_ = on;
  // The tessel may not exist yet; the flag is stored first and holds either way.
  if (tessel_) tessel_->put_Enabled(value);
  invalidate_all();
  return S_OK;
}

STDMETHODIMP CGridBase::get_OwnerDraw(VARIANT_BOOL* result) { return bool_out(result, owner_draw_); }
STDMETHODIMP CGridBase::put_OwnerDraw(VARIANT_BOOL value) {
  bool on = value != VARIANT_FALSE;
  // The switch decides whether Painting fires PaintCell for a cell or draws it with paint_cell, so
  // a real change needs the whole grid repainted.
  if (on != owner_draw_) {
    owner_draw_ = on;
    invalidate_all();
  }
  return S_OK;
}

STDMETHODIMP CGridBase::get_SuppressScrollIndicator(VARIANT_BOOL* result) {
  return bool_out(result, suppress_indicator_);
}
// GAP: the grid does not take the shared scroll indicator of appearance 3 over (the text
// edit does); it shows its scroll bars in every look, so the flag is kept and changes nothing.
STDMETHODIMP CGridBase::put_SuppressScrollIndicator(VARIANT_BOOL value) {
  suppress_indicator_ = value != VARIANT_FALSE;
  return S_OK;
}

}  // namespace kz
