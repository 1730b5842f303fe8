/*
 * Connects the grid's table model to its windows: it sizes the model from the child window,
 * resolves fonts and colours on demand, and turns model changes into repaint areas, scroll bar
 * updates and events. InitWindow creates the child window that repaint requests go to; until then
 * those requests do nothing. The font setters only store a value and mark the font as unresolved,
 * and the next call of font() looks it up. Operations that can move the current cell or the scroll
 * position end in report.
 */
#include "controls/grid/grid_base.h"

#include <algorithm>

#include "controls/grid/grid_text.h"
#include "fonts/manager/font_description.h"
#include "fonts/manager/font_services.h"
#include "module/automation.h"
#include "module/module.h"

namespace kz {

namespace {

using grid::clamp_short;
using grid::Text;
using grid::text_of;

}  // namespace

CGridBase::CGridBase(Module* module) : ObjectBase(module) {}

// The relay is detached before the child window is destroyed, so an event from that teardown does
// not reach a grid that is already being destroyed.
CGridBase::~CGridBase() {
  if (relay_) relay_->detach();
  if (tessel_ && view_) tessel_->DestroyChildWindow(view_.get());
}

// ---- layout, colours, fonts

void CGridBase::layout() {
  if (!view_) return;
  short w = 0, h = 0;
  view_->get_InternalWidth(&w);
  view_->get_InternalHeight(&h);
  // The border takes its width from both sides: a 200-pixel view with a one-pixel border leaves
  // 198 for cells. A view narrower than its borders gives 0, not a negative size.
  model_.view_width = static_cast<int16_t>(std::max(0, w - 2 * border()));
  model_.view_height = static_cast<int16_t>(std::max(0, h - 2 * border()));
  // Scrolling to the present position again, after the new sizes are stored, lets the model judge
  // top and left by the new view.
  model_.scroll_rows_to(model_.top);
  model_.scroll_cols_to(model_.left);
}

// A set top bit marks a system colour, which the shell turns into a real one; other values come
// back unchanged. The shell object is created at the first such colour and kept. Any failure
// yields 0, which is black.
long CGridBase::translate(long color) {
  if (!(color & 0x80000000L)) return color;
  if (!shell_ && FAILED(module()->create_object(CLSID_CShell, IID_IShell, shell_.put_void()))) return 0;
  long out = 0;
  return SUCCEEDED(shell_->TranslateColor(color, &out)) ? out : 0;
}

// Returns the cached handle, or looks it up: an empty name takes the module's default font, a name
// goes through the font description together with size and style. When the named font cannot be
// had, the default is tried, and -1 is what remains if that fails too.
long CGridBase::font() {
  if (font_resolved_) return font_;
  // Set before the lookup, so a failure is cached as well and not retried at every call. A changed
  // name, size or style clears it.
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
  // The string's reference moves to a raw pointer because the call takes its address and may leave
  // something else there. Whatever is there afterwards is released once.
  HostString* described = name.detach();
  HRESULT hr = apply_font_description(fonts_.get(), nullptr, &described, &size, &style, &handle);
  if (described) described->Release();
  // Handle 0 counts as failure even when the call succeeds, and so leads to the default font on
  // the next line.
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

// Used when rows were inserted or removed, since every row below the change moves. From the top
// row or above it, the whole view is repainted.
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

// Accepts any indexes and drops those outside the table or scrolled out of sight, so callers may
// pass -1 or run past the last column.
void CGridBase::invalidate_cell(int row, int col) {
  if (!view_ || row < 0 || col < 0 || row >= model_.rows() || col >= model_.cols()) return;
  if (!model_.row_visible(row) || !model_.col_visible(col)) return;
  int32_t x, y, w, h;
  model_.cell_rect(row, col, &x, &y, &w, &h);
  // The model's coordinates start inside the border, so its width is added to reach window
  // coordinates.
  view_->InvalidateArea(clamp_short(x + border()), clamp_short(y + border()), clamp_short(w), clamp_short(h));
}

// Multiple selection takes precedence over the selection type: with it on, the row is repainted
// even if the type is Col.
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

// Repaints and scroll bars come before the events, so a handler that calls back into the grid
// finds them already brought up to date with the model.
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
    // The wrapper is created before any member changes, so a failure leaves the grid as it was.
    // Without wrapping, the empty reference moved in below drops an earlier wrapper.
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
  // Enabled may have been set before there was a window, so the stored value is passed on now.
  tessel_->put_Enabled(enabled_ ? VARIANT_TRUE : VARIANT_FALSE);
  short left = 0, top = 0, w = 0, h = 0;
  HRESULT hr = tessel_->GetBounds(&left, &top, &w, &h);
  if (SUCCEEDED(hr)) hr = tessel_->CreateChildWindow(0, 0, w, h, VARIANT_TRUE, view_.put());
  if (FAILED(hr)) {
    // Dropping the window again lets the caller retry, since a held one makes the next call return
    // E_UNEXPECTED.
    tessel_ = Ref<IWindow>();
    return hr;
  }
  // The windows are given the relay and not the grid: a subscription holds a reference to its
  // sink, and one to the grid itself would keep its destructor from running.
  relay_ = make_self<EventRelay>(static_cast<IWindowEvents*>(this), nullptr, static_cast<IScrollEvents*>(this));
  if (!relay_) return E_OUTOFMEMORY;
  IUnknown* relay = static_cast<IWindowEvents*>(relay_.get());
  if (FAILED(hr = view_events_.advise(view_.get(), DIID__IWindowEvents_dispatch, relay)) ||
      FAILED(hr = tessel_events_.advise(tessel_.get(), DIID__IWindowEvents_dispatch, relay))) {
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
    // Entering design mode moves the current cell to the first one, if there are cells. Leaving it
    // does not bring the former cell back.
    model_.row = model_.col = 0;
  }
  invalidate_all();
  return S_OK;
}

// ---- fonts

STDMETHODIMP CGridBase::get_FontName(BSTR* result) {
  if (!result) return E_POINTER;
  *result = SysAllocStringLen(font_name_.data(), static_cast<UINT>(font_name_.size()));
  return *result ? S_OK : E_OUTOFMEMORY;
}
STDMETHODIMP CGridBase::put_FontName(BSTR value) {
  // A null BSTR counts as the empty name, which selects the default font. Setting the name already
  // held returns early and so keeps a handle given through ApplyFont, while a different name
  // discards it.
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
STDMETHODIMP CGridBase::put_fontHandle(long value) { return ApplyFont(value); }

// The grid keeps no measures of its font: drawing it anew is taking it up.
STDMETHODIMP CGridBase::ApplyFont(long value) {
  // Called for its side effect of filling fonts_; the handle it returns is not used.
  font();  // the font manager, for the measures
  long size = 0;
  // Asking for the size doubles as the test of the handle. On failure the present font stays.
  if (!fonts_ || FAILED(fonts_->GetFontSize(value, &size))) return E_INVALIDARG;
  font_ = value;
  font_resolved_ = true;
  invalidate_all();
  return S_OK;
}

STDMETHODIMP CGridBase::GetStringBounds(BSTR s, short* stringWidth, short* stringHeight) {
  if (!stringWidth || !stringHeight) return E_POINTER;
  *stringWidth = *stringHeight = 0;
  // Must come before the check of fonts_, which this call fills. The results are already zero by
  // then, so a failure leaves 0 by 0.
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
  // A cell inside the table but scrolled out of sight still returns S_OK, though nothing is
  // repainted.
  invalidate_cell(Row, Col);
  return S_OK;
}

}  // namespace kz
