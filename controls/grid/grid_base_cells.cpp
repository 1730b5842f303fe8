// The grid's rows and cells, its current cell and selection, and where it is scrolled to.
#include "controls/grid/grid_base.h"

#include <algorithm>

#include "controls/grid/grid_text.h"
#include "module/automation.h"
#include "module/module.h"

namespace kz {

namespace {

using grid::bstr_of;
using grid::Text;
using grid::text_of;

}  // namespace

// Adds the item through the model, which decides where it lands, then refreshes the scroll bars
// and the rows that moved.
STDMETHODIMP CGridBase::AddItem(BSTR Item, short index) {
  // Rows, NewRow and every row index are 16-bit numbers: a row past them could not be named.
  if (model_.rows() >= kMostRows) return DISP_E_OVERFLOW;
  // Noted beforehand because adding can scroll the table, which the comparison below detects.
  int before_top = model_.top;
  int row = model_.add_item(text_of(Item), index);
  if (row < 0) return S_FALSE;
  update_scroll_bars();
  // Starts at the row the model returned, not at the index asked for, as the two may differ.
  if (model_.top == before_top) invalidate_rows_from(row);
  return S_OK;
}

STDMETHODIMP CGridBase::RemoveItem(short index) {
  int before_top = model_.top;
  // Worked out before the removal, while rows() still counts the row: with 5 rows, index -1 gives
  // 4. Afterwards the same sum would give 3 and name the wrong place.
  int target = index < 0 ? model_.rows() - 1 : index;
  if (!model_.remove_item(index)) return S_FALSE;
  update_scroll_bars();
  // If the removal scrolled the table, every visible row has moved; otherwise only those from the
  // removed one down.
  if (model_.top != before_top) {
    invalidate_all();
  } else {
    invalidate_rows_from(target);
  }
  return S_OK;
}

STDMETHODIMP CGridBase::Clear() {
  model_.clear();
  invalidate_all();
  return S_OK;
}

STDMETHODIMP CGridBase::get_TextMatrix(short Row, short Col, BSTR* result) {
  if (!result) return E_POINTER;
  *result = nullptr;
  // has_store is tested first because store() is only to be used when there is one. The result is
  // already null, so a missing cell leaves nothing to free.
  if (!model_.has_store() || !model_.store().contains(Row, Col)) return S_FALSE;
  return bstr_of(model_.store().cell(Row, Col).text, result);
}

STDMETHODIMP CGridBase::put_TextMatrix(short Row, short Col, BSTR value) {
  if (!model_.has_store() || !model_.store().contains(Row, Col)) return S_FALSE;
  model_.store().set_text(Row, Col, text_of(value));
  // Only this cell is repainted, and none if it is scrolled out of sight.
  invalidate_cell(Row, Col);
  return S_OK;
}

// Goes through TextMatrix with the current cell, so a current cell outside the table gives S_FALSE
// by the same check.
STDMETHODIMP CGridBase::get_text(BSTR* result) { return get_TextMatrix(model_.row, model_.col, result); }
STDMETHODIMP CGridBase::put_text(BSTR value) { return put_TextMatrix(model_.row, model_.col, value); }

STDMETHODIMP CGridBase::get_ItemData(short Row, short Col, long* result) {
  if (!result) return E_POINTER;
  *result = 0;
  if (!model_.has_store() || !model_.store().contains(Row, Col)) return S_FALSE;
  *result = model_.store().cell(Row, Col).data;
  return S_OK;
}

STDMETHODIMP CGridBase::put_ItemData(short Row, short Col, long value) {
  if (!model_.has_store() || !model_.store().contains(Row, Col)) return S_FALSE;
  // Changes the stored number only and asks for no repaint.
  model_.store().set_data(Row, Col, value);
  return S_OK;
}

STDMETHODIMP CGridBase::get_Rows(short* result) { return value_out(result, model_.rows()); }
STDMETHODIMP CGridBase::put_Rows(short value) {
  // Zero is allowed and empties the table of rows. The present count returns early below, without
  // a repaint.
  if (value < 0) return E_INVALIDARG;
  if (value == model_.rows()) return S_OK;
  // The scroll bars follow the model's new row count, so they are updated after it.
  model_.set_rows(value);
  update_scroll_bars();
  invalidate_all();
  return S_OK;
}

STDMETHODIMP CGridBase::get_Cols(short* result) { return value_out(result, model_.cols()); }
STDMETHODIMP CGridBase::put_Cols(short value) {
  if (value < 0) return E_INVALIDARG;
  if (value == model_.cols()) return S_OK;
  model_.set_cols(value);
  update_scroll_bars();
  invalidate_all();
  return S_OK;
}

STDMETHODIMP CGridBase::get_NewRow(short* result) { return value_out(result, model_.new_row); }

// ---- current cell and selection

STDMETHODIMP CGridBase::get_Row(short* result) { return value_out(result, model_.row); }
STDMETHODIMP CGridBase::put_Row(short value) {
  // Called before and after the move: the first call covers the cell being left, whose position is
  // lost once the model changes, and the second covers the new one. If the model refuses, the
  // first has merely caused an extra repaint.
  invalidate_current();
  grid::Outcome out = model_.put_row(value);
  if (!out.handled) return S_FALSE;
  if (model_.flavour().list_box) invalidate_all();
  invalidate_current();
  // Passing true makes a move by property fire the key select event and not the pointer one.
  report(out, true);
  return S_OK;
}

STDMETHODIMP CGridBase::get_Col(short* result) { return value_out(result, model_.col); }
STDMETHODIMP CGridBase::put_Col(short value) {
  // As in put_Row, the old cell must be marked before the model moves away from it.
  invalidate_current();
  grid::Outcome out = model_.put_col(value);
  if (!out.handled) return S_FALSE;
  invalidate_current();
  report(out, true);
  return S_OK;
}

STDMETHODIMP CGridBase::get_SelCount(short* result) { return value_out(result, model_.selected_count()); }

STDMETHODIMP CGridBase::get_SelectedRow(short index, VARIANT_BOOL* result) {
  if (!result) return E_POINTER;
  *result = VARIANT_FALSE;
  if (index < 0 || index >= model_.rows()) return S_FALSE;
  return bool_out(result, model_.row_selected(index));
}

STDMETHODIMP CGridBase::put_SelectedRow(short index, VARIANT_BOOL value) {
  invalidate_current();
  grid::Outcome out = model_.put_selected(index, value != VARIANT_FALSE);
  if (!out.handled) return S_FALSE;
  // The row given need not be the current one, so its visible cells are marked separately. The
  // outcome is not passed to report, so no event is fired from here.
  for (int c = model_.left; c < model_.left + model_.visible_cols(); ++c) invalidate_cell(index, c);
  invalidate_current();
  return S_OK;
}

STDMETHODIMP CGridBase::get_SelectionType(short* result) { return value_out(result, model_.selection); }
STDMETHODIMP CGridBase::put_SelectionType(short value) {
  // Keeps the cast below within 0 to 3. A refused value gives S_FALSE and changes nothing.
  if (value < 0 || value > 3) return S_FALSE;
  model_.selection = static_cast<grid::SelectionType>(value);
  invalidate_all();
  return S_OK;
}

STDMETHODIMP CGridBase::get_MultiSelect(short* result) { return value_out(result, model_.multi); }
STDMETHODIMP CGridBase::put_MultiSelect(short value) {
  if (value < 0 || value > 2) return S_FALSE;
  if (value == static_cast<short>(model_.multi)) return S_OK;
  // Goes through the model and not straight to the field, unlike the selection type above. Only a
  // real change gets this far.
  model_.set_multi(static_cast<grid::MultiSelect>(value));
  invalidate_all();
  return S_OK;
}

STDMETHODIMP CGridBase::get_Sorted(VARIANT_BOOL* result) { return bool_out(result, model_.sorted); }
STDMETHODIMP CGridBase::put_Sorted(VARIANT_BOOL value) {
  bool on = value != VARIANT_FALSE;
  if (on == model_.sorted) return S_OK;
  // The model can refuse sorting, which the caller sees as S_FALSE. On success the rows may stand
  // in a new order, so everything is repainted.
  if (!model_.set_sorted(on)) return S_FALSE;
  invalidate_all();
  return S_OK;
}

// ---- scrolling

STDMETHODIMP CGridBase::get_TopRow(short* result) { return value_out(result, model_.top); }
STDMETHODIMP CGridBase::put_TopRow(short value) {
  // The maximum with 1 keeps 0 valid for an empty table: with no rows, 0 passes and 1 is refused.
  if (value < 0 || value >= std::max(model_.rows(), 1)) return S_FALSE;
  grid::Outcome out;
  // The model returns whether the top row really moved. Scrolling to the present position
  // therefore repaints nothing and fires no event, yet still returns S_OK.
  out.top_changed = out.repaint = model_.scroll_rows_to(value);
  report(out, false);
  return S_OK;
}

STDMETHODIMP CGridBase::get_LeftCol(short* result) { return value_out(result, model_.left); }
STDMETHODIMP CGridBase::put_LeftCol(short value) {
  if (value < 0 || value >= std::max(model_.cols(), 1)) return S_FALSE;
  grid::Outcome out;
  // Columns follow the same path as rows, with LeftColChanged as the event.
  out.left_changed = out.repaint = model_.scroll_cols_to(value);
  report(out, false);
  return S_OK;
}

STDMETHODIMP CGridBase::get_RowIsVisible(short index, VARIANT_BOOL* result) {
  if (!result) return E_POINTER;
  *result = VARIANT_FALSE;
  // The result is set to false before this check, so a caller that ignores S_FALSE reads a missing
  // row as not visible.
  if (index < 0 || index >= model_.rows()) return S_FALSE;
  return bool_out(result, model_.row_visible(index));
}

STDMETHODIMP CGridBase::get_ColIsVisible(short index, VARIANT_BOOL* result) {
  if (!result) return E_POINTER;
  *result = VARIANT_FALSE;
  if (index < 0 || index >= model_.cols()) return S_FALSE;
  return bool_out(result, model_.col_visible(index));
}

}  // namespace kz
