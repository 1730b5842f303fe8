#include "controls/grid/grid_base.h"

#include <algorithm>

#include "fonts/manager/font_description.h"
#include "fonts/manager/font_services.h"
#include "module/automation.h"
#include "module/module.h"

namespace kz {

namespace {

using grid::Text;

Text text_of(BSTR value) {
  return value ? Text(reinterpret_cast<const char16_t*>(value), SysStringLen(value)) : Text();
}

HRESULT bstr_of(const Text& text, BSTR* result) {
  *result = SysAllocStringLen(reinterpret_cast<const OLECHAR*>(text.data()), static_cast<UINT>(text.size()));
  return *result ? S_OK : E_OUTOFMEMORY;
}

short clamp_short(int32_t v) { return static_cast<short>(std::clamp<int32_t>(v, -32768, 32767)); }

// Grid lines are drawn in a light grey that shows on both light and dark backs.
constexpr long kLineColor = 0x00C0C0C0;
// Text starts this far from a cell's side.
constexpr int kTextInset = 2;

}  // namespace

CGridBase::CGridBase(Module* module) : ObjectBase(module) {}

CGridBase::~CGridBase() {
  release_scroll_bars();
  if (relay_) relay_->detach();
  unadvise_on(view_.get(), DIID__IWindowEvents_dispatch, &view_cookie_);
  unadvise_on(tessel_.get(), DIID__IWindowEvents_dispatch, &tessel_cookie_);
  if (tessel_ && view_) tessel_->DestroyChildWindow(view_.get());
}

// ---- layout, colours, fonts

void CGridBase::layout() {
  if (!view_) return;
  short w = 0, h = 0;
  view_->get_InternalWidth(&w);
  view_->get_InternalHeight(&h);
  model_.view_width = static_cast<int16_t>(std::max(0, w - 2 * border()));
  model_.view_height = static_cast<int16_t>(std::max(0, h - 2 * border()));
  model_.scroll_rows_to(model_.top);
  model_.scroll_cols_to(model_.left);
}

long CGridBase::translate(long color) {
  if (!(color & 0x80000000L)) return color;
  if (!shell_ && FAILED(module()->create_object(CLSID_CShell, IID_IShell, shell_.put_void()))) return 0;
  long out = 0;
  return SUCCEEDED(shell_->TranslateColor(color, &out)) ? out : 0;
}

long CGridBase::font() {
  if (font_resolved_) return font_;
  font_resolved_ = true;
  if (!fonts_ && FAILED(font_manager(module(), fonts_.put()))) return font_ = -1;
  if (font_name_.empty()) {
    if (FAILED(module()->DefaultFont(&font_))) font_ = -1;
    return font_;
  }
  Ref<HostString> name;
  if (FAILED(module()->host()->CreateStringW(font_name_.c_str(), static_cast<UINT>(font_name_.size()), name.put()))) {
    return font_ = -1;
  }
  long size = font_size_, style = font_style_, handle = -1;
  HostString* described = name.detach();
  HRESULT hr = apply_font_description(fonts_.get(), nullptr, &described, &size, &style, &handle);
  if (described) described->Release();
  font_ = SUCCEEDED(hr) && handle != 0 ? handle : -1;
  if (font_ == -1 && FAILED(module()->DefaultFont(&font_))) font_ = -1;
  return font_;
}

HRESULT CGridBase::host_text(const Text& text, HostString** result) {
  return module()->host()->CreateStringW(reinterpret_cast<const WCHAR*>(text.data()), static_cast<UINT>(text.size()),
                                         result);
}

// ---- repaint requests

void CGridBase::invalidate_all() {
  if (view_) view_->Invalidate();
}

void CGridBase::invalidate_rows_from(int row) {
  if (!view_) return;
  if (row <= model_.top) return invalidate_all();
  if (!model_.row_visible(row) && row > model_.top) {
    // Below the window: nothing shows.
    if (model_.row_axis().distance(model_.top, row) >= model_.view_height) return;
  }
  int32_t y = model_.row_axis().distance(model_.top, row) + border();
  short w = 0, h = 0;
  view_->get_InternalWidth(&w);
  view_->get_InternalHeight(&h);
  view_->InvalidateArea(0, clamp_short(y), w, clamp_short(h - y));
}

void CGridBase::invalidate_cell(int row, int col) {
  if (!view_ || row < 0 || col < 0 || row >= model_.rows() || col >= model_.cols()) return;
  if (!model_.row_visible(row) || !model_.col_visible(col)) return;
  int32_t x, y, w, h;
  model_.cell_rect(row, col, &x, &y, &w, &h);
  view_->InvalidateArea(clamp_short(x + border()), clamp_short(y + border()), clamp_short(w), clamp_short(h));
}

void CGridBase::invalidate_current() {
  if (!view_) return;
  bool whole_row = model_.multi != grid::MultiSelect::None || model_.selection == grid::SelectionType::Row;
  bool whole_col = model_.multi == grid::MultiSelect::None && model_.selection == grid::SelectionType::Col;
  if (whole_row && model_.row >= 0) {
    for (int c = model_.left; c < model_.left + model_.visible_cols(); ++c) invalidate_cell(model_.row, c);
  } else if (whole_col && model_.col >= 0) {
    for (int r = model_.top; r < model_.top + model_.visible_rows(); ++r) invalidate_cell(r, model_.col);
  } else {
    invalidate_cell(model_.row, model_.col);
  }
}

void CGridBase::report(const grid::Outcome& outcome, bool by_key) {
  if (outcome.top_changed || outcome.left_changed || outcome.selection_changed) {
    invalidate_all();
  } else if (outcome.repaint) {
    invalidate_current();
  }
  if (outcome.top_changed || outcome.left_changed) update_scroll_bars();
  if (outcome.cell_changed) {
    if (by_key) {
      fire_events(1, KZ_EVENT(IGridBaseEvents, GridBaseKeySelectCell));
    } else {
      fire_events(1, KZ_EVENT(IGridBaseEvents, GridBaseSelectCell));
    }
  }
  if (outcome.top_changed) fire_events(3, KZ_EVENT(IGridBaseEvents3, TopRowChanged));
  if (outcome.left_changed) fire_events(3, KZ_EVENT(IGridBaseEvents3, LeftColChanged));
}

// ---- painting

STDMETHODIMP CGridBase::Painting(IWindow* window, ICanvas* canvas) {
  if (!view_ || window != view_.get() || !canvas) return S_OK;
  Ref<ICanvasInternal> drawing;
  if (FAILED(canvas->QueryInterface(__uuidof(ICanvasInternal), drawing.put_void()))) return S_OK;
  // The clip is kept without the canvas's offset, drawing goes through it: the area to
  // repaint in this window's coordinates is the clip less the offset.
  short cx = 0, cy = 0, cw = 0, ch = 0, xo = 0, yo = 0;
  drawing->GetClipRect(&cx, &cy, &cw, &ch);
  drawing->get_XOffset(&xo);
  drawing->get_YOffset(&yo);
  const short area_x = static_cast<short>(cx - xo), area_y = static_cast<short>(cy - yo);
  auto clip_to = [&](int32_t x, int32_t y, int32_t w, int32_t h) {
    drawing->IntersectClipRect(clamp_short(x + xo), clamp_short(y + yo), clamp_short(w), clamp_short(h));
  };
  drawing->Reset();
  long fore = translate(fore_), back = translate(back_);
  short w = 0, h = 0;
  view_->get_InternalWidth(&w);
  view_->get_InternalHeight(&h);
  drawing->put_BrushStyle(KZ_BRUSH_FILLED);
  drawing->put_BrushColor(back);
  drawing->put_PenColor(back);
  drawing->DrawRectangle(0, 0, w, h);
  if (border()) {
    drawing->put_BrushStyle(KZ_BRUSH_EMPTY);
    drawing->put_PenColor(fore);
    drawing->DrawRectangle(0, 0, w, h);
  }
  long handle = font();
  int rows = model_.visible_rows(), cols = model_.visible_cols();
  for (int r = model_.top; r < model_.top + rows; ++r) {
    for (int c = model_.left; c < model_.left + cols; ++c) {
      int32_t x, y, cellw, cellh;
      model_.cell_rect(r, c, &x, &y, &cellw, &cellh);
      x += border();
      y += border();
      // Only the cells that meet the area being repainted.
      if (x >= area_x + cw || y >= area_y + ch || x + cellw <= area_x || y + cellh <= area_y) continue;
      drawing->SetClipRect(cx, cy, cw, ch);
      clip_to(border(), border(), model_.view_width, model_.view_height);
      clip_to(x, y, cellw, cellh);
      bool selected = model_.is_selected(r, c, enabled_or_design());
      if (owner_draw_) {
        fire_events(1, KZ_EVENT(IGridBaseEvents, PaintCell), canvas, handle, static_cast<short>(r),
                    static_cast<short>(c), clamp_short(x), clamp_short(y), clamp_short(cellw), clamp_short(cellh),
                    selected ? VARIANT_TRUE : VARIANT_FALSE);
        drawing->put_CurrentFont(handle);
      } else {
        paint_cell(canvas, drawing.get(), r, c, x, y, cellw, cellh, selected, fore, back);
      }
    }
  }
  drawing->SetClipRect(cx, cy, cw, ch);
  clip_to(border(), border(), model_.view_width, model_.view_height);
  paint_lines(drawing.get(), rows, cols);
  drawing->SetClipRect(cx, cy, cw, ch);
  return S_OK;
}

void CGridBase::paint_cell(ICanvas* canvas, ICanvasInternal* drawing, int row, int col, int32_t x, int32_t y, int32_t w,
                           int32_t h, bool selected, long fore, long back) {
  // A selected cell shows in the fore colour with the text in the back colour.
  drawing->put_BrushStyle(KZ_BRUSH_FILLED);
  drawing->put_BrushColor(selected ? fore : back);
  drawing->put_PenColor(selected ? fore : back);
  drawing->DrawRectangle(clamp_short(x), clamp_short(y), clamp_short(w), clamp_short(h));
  if (!model_.has_store()) return;
  const Text& text = model_.store().cell(row, col).text;
  if (text.empty()) return;
  Ref<HostString> string;
  if (FAILED(host_text(text, string.put()))) return;
  long handle = font();
  drawing->put_CurrentFont(handle);
  drawing->put_PenColor(selected ? back : fore);
  int16_t align = model_.alignment(col);
  if (model_.flavour().wrapping && wrapped_) {
    HorizontalJustificationConstants hj = align == 1 ? KZ_HJUST_RIGHT : align == 2 ? KZ_HJUST_CENTER : KZ_HJUST_LEFT;
    wrapped_->put_CurrentFont(handle);
    wrapped_->SetBounds(clamp_short(w - 2 * kTextInset), clamp_short(h));
    wrapped_->put_WrappedString(string.get());
    wrapped_->Draw(canvas, clamp_short(x + kTextInset), clamp_short(y), hj, KZ_VJUST_TOP);
    return;
  }
  long tw = 0, th = 0;
  if (fonts_) fonts_->GetStringBounds(handle, string.get(), 0, static_cast<long>(text.size()), &tw, &th);
  int32_t tx = x + kTextInset;
  if (align == 1) tx = x + w - kTextInset - tw;
  if (align == 2) tx = x + (w - tw) / 2;
  int32_t ty = y + (h - th) / 2;
  drawing->DrawText(clamp_short(tx), clamp_short(ty), string.get());
}

// The canvas leaves a line's end point out, as the system's lines do: each line is given the
// first pixel past the last cell so that it reaches the last cell's edge.
void CGridBase::paint_lines(ICanvasInternal* drawing, int rows, int cols) {
  drawing->put_PenColor(kLineColor);
  int32_t right = border() + model_.col_axis().distance(model_.left, model_.left + cols);
  int32_t bottom = border() + model_.row_axis().distance(model_.top, model_.top + rows);
  if (grid_lines_ & 1) {
    int32_t y = border();
    for (int r = model_.top; r < model_.top + rows; ++r) {
      y += model_.row_axis().size(r);
      drawing->DrawHorizontalLine(clamp_short(y - 1), static_cast<short>(border()), clamp_short(right));
    }
  }
  if (grid_lines_ & 2) {
    int32_t x = border();
    for (int c = model_.left; c < model_.left + cols; ++c) {
      x += model_.col_axis().size(c);
      drawing->DrawVerticalLine(clamp_short(x - 1), static_cast<short>(border()), clamp_short(bottom));
    }
  }
}

// ---- pointer and keys

STDMETHODIMP CGridBase::PointerDown(IWindow* window, short x, short y, LONG) {
  if (!view_ || window != view_.get()) return S_OK;
  left_window_ = false;
  view_->CapturePointer();
  pressed_ = true;
  if (!focus_) view_->GrabFocus();
  int r, c;
  if (model_.rows() > 0 && model_.cols() > 0 && model_.hit(x - border(), y - border(), &r, &c)) {
    bool old_visible = model_.row >= 0;
    if (old_visible) invalidate_current();
    grid::Outcome out = model_.press(r, c);
    invalidate_current();
    report(out, false);
  }
  fire_events(2, KZ_EVENT(IGridBaseEvents2, MouseDown));
  return S_OK;
}

STDMETHODIMP CGridBase::PointerMove(IWindow* window, short x, short y, LONG) {
  if (!view_ || window != view_.get() || !pressed_ || left_window_) return S_OK;
  int r, c;
  if (model_.rows() == 0 || model_.cols() == 0 || !model_.hit(x - border(), y - border(), &r, &c)) return S_OK;
  if (r == model_.row && c == model_.col) return S_OK;
  invalidate_current();
  grid::Outcome out = model_.drag_to(r, c);
  invalidate_current();
  report(out, false);
  return S_OK;
}

STDMETHODIMP CGridBase::PointerUp(IWindow* window, short, short, LONG) {
  if (!view_ || window != view_.get() || !pressed_) return S_OK;
  grid::Outcome out = model_.release();
  view_->ReleasePointer();
  pressed_ = false;
  report(out, false);
  if (!left_window_) fire_events(1, KZ_EVENT(IGridBaseEvents, GridBaseClick));
  return S_OK;
}

STDMETHODIMP CGridBase::CapturedPointerEnter(IWindow* window) {
  if (view_ && window == view_.get()) left_window_ = false;
  return S_OK;
}

STDMETHODIMP CGridBase::CapturedPointerLeave(IWindow* window) {
  if (view_ && window == view_.get()) left_window_ = true;
  return S_OK;
}

STDMETHODIMP CGridBase::KeyDown(IWindow*, LONG* virtualKeyCode, LONG state) {
  if (!virtualKeyCode) return E_POINTER;
  long key = *virtualKeyCode;
  model_.shift_held = model_.shift_held || (state & KZ_KEYSTATE_SHIFT) != 0;
  model_.ctrl_held = model_.ctrl_held || (state & KZ_KEYSTATE_CTRL) != 0;
  int old_row = model_.row, old_col = model_.col;
  if (old_row >= 0) invalidate_current();
  grid::Outcome out = model_.key_down(key);
  if (!out.handled) return S_FALSE;
  if (out.enter) fire_events(1, KZ_EVENT(IGridBaseEvents, GridBaseKeyCRLF));
  if (model_.row != old_row || model_.col != old_col) invalidate_current();
  report(out, true);
  return S_OK;
}

STDMETHODIMP CGridBase::KeyUp(IWindow*, LONG virtualKeyCode, LONG) {
  model_.key_up(virtualKeyCode);
  return S_OK;
}

STDMETHODIMP CGridBase::FocusChanged(IWindow*, VARIANT_BOOL gotFocus) {
  focus_ = gotFocus != VARIANT_FALSE;
  invalidate_current();
  return S_OK;
}

// The tessel's window is being moved or resized: the drawing window takes the new size.
STDMETHODIMP CGridBase::BoundsChanging(IWindow* window, short*, short*, short* Width, short* Height) {
  if (!tessel_ || window != tessel_.get() || !view_ || !Width || !Height) return S_OK;
  view_->SetBounds(0, 0, *Width, *Height);
  layout();
  update_scroll_bars();
  invalidate_all();
  return S_OK;
}

// ---- flavour and window

STDMETHODIMP CGridBase::SetFlags(VARIANT_BOOL sArray, VARIANT_BOOL multi, VARIANT_BOOL Row, VARIANT_BOOL Col,
                                 VARIANT_BOOL align, VARIANT_BOOL wrapping, VARIANT_BOOL listBox) {
  grid::GridModel::Flavour f;
  f.strings = sArray != VARIANT_FALSE;
  f.multi = multi != VARIANT_FALSE;
  f.row_heights = Row != VARIANT_FALSE;
  f.col_widths = Col != VARIANT_FALSE;
  f.col_alignments = align != VARIANT_FALSE;
  f.wrapping = wrapping != VARIANT_FALSE;
  f.list_box = listBox != VARIANT_FALSE;
  Ref<IWrappedStringInternal> wrapped;
  if (f.wrapping) {
    HRESULT hr = module()->create_object(CLSID_CWrappedString, __uuidof(IWrappedStringInternal), wrapped.put_void());
    if (FAILED(hr)) return hr;
  }
  wrapped_ = std::move(wrapped);
  model_.apply_flavour(f);
  layout();
  update_scroll_bars();
  invalidate_all();
  return S_OK;
}

STDMETHODIMP CGridBase::InitWindow(IWindow* tesselWindow) {
  if (!tesselWindow) return E_POINTER;
  if (tessel_) return E_UNEXPECTED;  // one window for the grid's life
  tessel_.assign(tesselWindow);
  tessel_->put_Enabled(enabled_ ? VARIANT_TRUE : VARIANT_FALSE);
  short left = 0, top = 0, w = 0, h = 0;
  HRESULT hr = tessel_->GetBounds(&left, &top, &w, &h);
  if (SUCCEEDED(hr)) hr = tessel_->CreateChildWindow(0, 0, w, h, VARIANT_TRUE, view_.put());
  if (FAILED(hr)) {
    tessel_ = Ref<IWindow>();
    return hr;
  }
  relay_ =
      Ref<EventRelay>(new EventRelay(static_cast<IWindowEvents*>(this), nullptr, static_cast<IScrollEvents*>(this)));
  IUnknown* relay = static_cast<IWindowEvents*>(relay_.get());
  if (FAILED(hr = advise_on(view_.get(), DIID__IWindowEvents_dispatch, relay, &view_cookie_)) ||
      FAILED(hr = advise_on(tessel_.get(), DIID__IWindowEvents_dispatch, relay, &tessel_cookie_))) {
    return hr;
  }
  layout();
  font();
  update_scroll_bars();
  invalidate_all();
  return S_OK;
}

STDMETHODIMP CGridBase::GetWindow(IWindow** tesselWindow) { return copy_out(tessel_, tesselWindow); }

// The desktop has one device; a change of it needs no new layout.
STDMETHODIMP CGridBase::OnHostDeviceChanged(IUnknown*) { return S_OK; }

STDMETHODIMP CGridBase::OnModeChanged(VARIANT_BOOL designMode) {
  design_ = designMode != VARIANT_FALSE;
  if (design_ && model_.rows() > 0 && model_.cols() > 0) {
    model_.row = model_.col = 0;
  }
  invalidate_all();
  return S_OK;
}

// ---- rows and cells

STDMETHODIMP CGridBase::AddItem(BSTR Item, short index) {
  int before_top = model_.top;
  int row = model_.add_item(text_of(Item), index);
  if (row < 0) return S_FALSE;
  update_scroll_bars();
  if (model_.top == before_top) invalidate_rows_from(row);
  return S_OK;
}

STDMETHODIMP CGridBase::RemoveItem(short index) {
  int before_top = model_.top;
  int target = index < 0 ? model_.rows() - 1 : index;
  if (!model_.remove_item(index)) return S_FALSE;
  update_scroll_bars();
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
  if (!model_.has_store() || !model_.store().contains(Row, Col)) return S_FALSE;
  return bstr_of(model_.store().cell(Row, Col).text, result);
}

STDMETHODIMP CGridBase::put_TextMatrix(short Row, short Col, BSTR value) {
  if (!model_.has_store() || !model_.store().contains(Row, Col)) return S_FALSE;
  model_.store().cell(Row, Col).text = text_of(value);
  invalidate_cell(Row, Col);
  return S_OK;
}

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
  model_.store().cell(Row, Col).data = value;
  return S_OK;
}

STDMETHODIMP CGridBase::get_Rows(short* result) { return value_out(result, model_.rows()); }
STDMETHODIMP CGridBase::put_Rows(short value) {
  if (value < 0) return E_INVALIDARG;
  if (value == model_.rows()) return S_OK;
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
  invalidate_current();
  grid::Outcome out = model_.put_row(value);
  if (!out.handled) return S_FALSE;
  if (model_.flavour().list_box) invalidate_all();
  invalidate_current();
  report(out, true);
  return S_OK;
}

STDMETHODIMP CGridBase::get_Col(short* result) { return value_out(result, model_.col); }
STDMETHODIMP CGridBase::put_Col(short value) {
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
  for (int c = model_.left; c < model_.left + model_.visible_cols(); ++c) invalidate_cell(index, c);
  invalidate_current();
  return S_OK;
}

STDMETHODIMP CGridBase::get_SelectionType(short* result) { return value_out(result, model_.selection); }
STDMETHODIMP CGridBase::put_SelectionType(short value) {
  if (value < 0 || value > 3) return S_FALSE;
  model_.selection = static_cast<grid::SelectionType>(value);
  invalidate_all();
  return S_OK;
}

STDMETHODIMP CGridBase::get_MultiSelect(short* result) { return value_out(result, model_.multi); }
STDMETHODIMP CGridBase::put_MultiSelect(short value) {
  if (value < 0 || value > 2) return S_FALSE;
  if (value == static_cast<short>(model_.multi)) return S_OK;
  model_.set_multi(static_cast<grid::MultiSelect>(value));
  invalidate_all();
  return S_OK;
}

STDMETHODIMP CGridBase::get_Sorted(VARIANT_BOOL* result) { return bool_out(result, model_.sorted); }
STDMETHODIMP CGridBase::put_Sorted(VARIANT_BOOL value) {
  bool on = value != VARIANT_FALSE;
  if (on == model_.sorted) return S_OK;
  if (!model_.set_sorted(on)) return S_FALSE;
  invalidate_all();
  return S_OK;
}

// ---- scrolling

STDMETHODIMP CGridBase::get_TopRow(short* result) { return value_out(result, model_.top); }
STDMETHODIMP CGridBase::put_TopRow(short value) {
  if (value < 0 || value >= std::max(model_.rows(), 1)) return S_FALSE;
  grid::Outcome out;
  out.top_changed = out.repaint = model_.scroll_rows_to(value);
  report(out, false);
  return S_OK;
}

STDMETHODIMP CGridBase::get_LeftCol(short* result) { return value_out(result, model_.left); }
STDMETHODIMP CGridBase::put_LeftCol(short value) {
  if (value < 0 || value >= std::max(model_.cols(), 1)) return S_FALSE;
  grid::Outcome out;
  out.left_changed = out.repaint = model_.scroll_cols_to(value);
  report(out, false);
  return S_OK;
}

STDMETHODIMP CGridBase::get_RowIsVisible(short index, VARIANT_BOOL* result) {
  if (!result) return E_POINTER;
  *result = VARIANT_FALSE;
  if (index < 0 || index >= model_.rows()) return S_FALSE;
  return bool_out(result, model_.row_visible(index));
}

STDMETHODIMP CGridBase::get_ColIsVisible(short index, VARIANT_BOOL* result) {
  if (!result) return E_POINTER;
  *result = VARIANT_FALSE;
  if (index < 0 || index >= model_.cols()) return S_FALSE;
  return bool_out(result, model_.col_visible(index));
}

// ---- sizes

namespace {

// A row's height or a column's width: one size for all, or each item's own.
HRESULT axis_size(const grid::Axis& axis, short index, short* result) {
  if (!result) return E_POINTER;
  *result = 0;
  if (!axis.per_item()) return value_out(result, axis.uniform());
  if (index < 0 || index >= axis.count()) return S_FALSE;
  return value_out(result, axis.size(index));
}

}  // namespace

// Sets one size of an axis; false when nothing changed (or the index is outside the table).
HRESULT CGridBase::set_axis_size(grid::Axis& axis, short index, short value, bool* changed) {
  *changed = false;
  if (value < 0) return E_INVALIDARG;
  if (axis.per_item() && (index < 0 || index >= axis.count())) return S_FALSE;
  if (axis.per_item() ? axis.size(index) == value : axis.uniform() == value) return S_OK;
  axis.set_size(index, value);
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
  if (model_.flavour().col_alignments && (index < 0 || index >= model_.cols())) return S_FALSE;
  return value_out(result, model_.alignment(index));
}

STDMETHODIMP CGridBase::put_ColAlignment(short index, short value) {
  if (value < 0 || value > 2) return E_INVALIDARG;
  if (!model_.set_alignment(index, value)) return S_FALSE;
  invalidate_all();
  return S_OK;
}

STDMETHODIMP CGridBase::get_DefaultRowHeight(short* result) { return value_out(result, model_.default_row_height()); }
STDMETHODIMP CGridBase::put_DefaultRowHeight(short value) {
  if (value < 0) return E_INVALIDARG;
  if (value == model_.default_row_height()) return S_OK;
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
  if (!ForeColor || !BackColor) return E_POINTER;
  *ForeColor = translate(fore_);
  *BackColor = translate(back_);
  return S_OK;
}

// A look property: a value in lo..hi, stored once, re-laid out and repainted.
HRESULT CGridBase::put_look(short* field, short value, short lo, short hi) {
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
STDMETHODIMP CGridBase::put_GridLines(short value) { return put_look(&grid_lines_, value, 0, 3); }
STDMETHODIMP CGridBase::get_ScrollBars(short* result) { return value_out(result, scroll_bars_); }
STDMETHODIMP CGridBase::put_ScrollBars(short value) { return put_look(&scroll_bars_, value, 0, 3); }

STDMETHODIMP CGridBase::get_Enabled(VARIANT_BOOL* result) { return bool_out(result, enabled_); }
STDMETHODIMP CGridBase::put_Enabled(VARIANT_BOOL value) {
  bool on = value != VARIANT_FALSE;
  if (on == enabled_) return S_OK;
  enabled_ = on;
  if (tessel_) tessel_->put_Enabled(value);
  invalidate_all();
  return S_OK;
}

STDMETHODIMP CGridBase::get_OwnerDraw(VARIANT_BOOL* result) { return bool_out(result, owner_draw_); }
STDMETHODIMP CGridBase::put_OwnerDraw(VARIANT_BOOL value) {
  bool on = value != VARIANT_FALSE;
  if (on != owner_draw_) {
    owner_draw_ = on;
    invalidate_all();
  }
  return S_OK;
}

STDMETHODIMP CGridBase::get_SuppressScrollIndicator(VARIANT_BOOL* result) {
  return bool_out(result, suppress_indicator_);
}
// GAP: the shared scroll indicator of the Series 60 look is an outside device
// component; the desktop shows scroll bars, so the flag is kept and changes nothing.
STDMETHODIMP CGridBase::put_SuppressScrollIndicator(VARIANT_BOOL value) {
  suppress_indicator_ = value != VARIANT_FALSE;
  return S_OK;
}

// ---- fonts

STDMETHODIMP CGridBase::get_FontName(BSTR* result) {
  if (!result) return E_POINTER;
  *result = SysAllocStringLen(font_name_.data(), static_cast<UINT>(font_name_.size()));
  return *result ? S_OK : E_OUTOFMEMORY;
}
STDMETHODIMP CGridBase::put_FontName(BSTR value) {
  std::wstring name = value ? std::wstring(value, SysStringLen(value)) : std::wstring();
  if (name == font_name_) return S_OK;
  font_name_ = std::move(name);
  font_resolved_ = false;
  invalidate_all();
  return S_OK;
}

STDMETHODIMP CGridBase::get_FontSize(short* result) { return value_out(result, font_size_); }
STDMETHODIMP CGridBase::put_FontSize(short value) {
  if (value <= 0) return E_INVALIDARG;
  if (value == font_size_) return S_OK;
  font_size_ = value;
  font_resolved_ = false;
  invalidate_all();
  return S_OK;
}

STDMETHODIMP CGridBase::get_FontStyle(short* result) { return value_out(result, font_style_); }
STDMETHODIMP CGridBase::put_FontStyle(short value) {
  if (value == font_style_) return S_OK;
  font_style_ = value;
  font_resolved_ = false;
  invalidate_all();
  return S_OK;
}

STDMETHODIMP CGridBase::GetFontHandle(long* fontHandle) { return value_out(fontHandle, font()); }
STDMETHODIMP CGridBase::get_fontHandle(long* result) { return value_out(result, font()); }
STDMETHODIMP CGridBase::put_fontHandle(long value) {
  font();  // the font manager, for the measures
  font_ = value;
  font_resolved_ = true;
  invalidate_all();
  return S_OK;
}

STDMETHODIMP CGridBase::GetStringBounds(BSTR s, short* stringWidth, short* stringHeight) {
  if (!stringWidth || !stringHeight) return E_POINTER;
  *stringWidth = *stringHeight = 0;
  long handle = font();
  if (!fonts_) return E_FAIL;
  Text text = text_of(s);
  Ref<HostString> string;
  HRESULT hr = host_text(text, string.put());
  long w = 0, h = 0;
  if (SUCCEEDED(hr)) hr = fonts_->GetStringBounds(handle, string.get(), 0, static_cast<long>(text.size()), &w, &h);
  if (FAILED(hr)) return hr;
  *stringWidth = clamp_short(w);
  *stringHeight = clamp_short(h);
  return S_OK;
}

// ---- repainting

STDMETHODIMP CGridBase::Refresh() {
  invalidate_all();
  return S_OK;
}

STDMETHODIMP CGridBase::RefreshCell(short Row, short Col) {
  if (Row < 0 || Col < 0 || Row >= model_.rows() || Col >= model_.cols()) return S_FALSE;
  invalidate_cell(Row, Col);
  return S_OK;
}

}  // namespace kz
