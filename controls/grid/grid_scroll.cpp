// The grid's scroll bars: the drawing window's own bars, in rows (vertical) and columns
// (horizontal), heard through the grid's relay.
#include <algorithm>

#include "controls/grid/grid_base.h"
#include "module/automation.h"

namespace kz {

namespace {

constexpr int kHorizontal = 0, kVertical = 1;

}  // namespace

// Shows or hides one bar and brings its numbers up to date.
void CGridBase::update_bar(bool vertical, bool wanted) {
  Bar& slot = bars_[vertical ? kVertical : kHorizontal];
  if (!wanted) {
    if (!slot.bar) return;
    slot = Bar{};
    if (vertical) {
      view_->put_VerticalScrollEnabled(VARIANT_FALSE);
    } else {
      view_->put_HorizontalScrollEnabled(VARIANT_FALSE);
    }
    layout();
    return;
  }
  if (!slot.bar) {
    HRESULT hr =
        vertical ? view_->put_VerticalScrollEnabled(VARIANT_TRUE) : view_->put_HorizontalScrollEnabled(VARIANT_TRUE);
    Ref<IScrollBar> bar;
    if (SUCCEEDED(hr))
      hr = vertical ? view_->get_VerticalScrollBar(bar.put()) : view_->get_HorizontalScrollBar(bar.put());
    if (SUCCEEDED(hr) && bar) hr = bar->QueryInterface(__uuidof(IScrollBarInternal), slot.bar.put_void());
    if (SUCCEEDED(hr) && slot.bar) {
      hr = slot.events.listen(slot.bar.get(), static_cast<IScrollEvents*>(relay_.get()));
    }
    if (FAILED(hr) || !slot.bar) {
      slot = Bar{};
      return;
    }
    layout();
  }
  grid::GridModel::BarRange range = vertical ? model_.row_bar() : model_.col_bar();
  syncing_bars_ = true;
  slot.bar->put_Min(0);
  slot.bar->put_Max(static_cast<short>(std::min(range.max, 32767)));
  slot.bar->put_SmallChange(1);
  slot.bar->put_LargeChange(static_cast<short>(std::min(range.large, 32767)));
  slot.bar->put_Position(static_cast<short>(std::min(range.position, 32767)));
  syncing_bars_ = false;
}

// The vertical bar first: its width may make the columns need the horizontal one, whose
// height may in turn make the rows need the vertical one.
void CGridBase::update_scroll_bars() {
  if (!view_ || !relay_) return;
  layout();
  for (int pass = 0; pass < 2; ++pass) {
    update_bar(true, (scroll_bars_ & 2) != 0 && model_.row_bar().needed);
    update_bar(false, (scroll_bars_ & 1) != 0 && model_.col_bar().needed);
  }
}

// A bar moved: a drag shows the row (column) at the position first, a step moves one,
// a press on the shaft pages; the bar then shows where the grid went.
STDMETHODIMP CGridBase::PositionChanged(IScrollBar* scrollbar, short pos, ScrollReasonConstants reason) {
  if (syncing_bars_ || !scrollbar) return S_OK;
  Ref<IScrollBarInternal> bar;
  if (FAILED(scrollbar->QueryInterface(__uuidof(IScrollBarInternal), bar.put_void()))) return S_OK;
  bool vertical;
  if (bar.get() == bars_[kVertical].bar.get()) {
    vertical = true;
  } else if (bar.get() == bars_[kHorizontal].bar.get()) {
    vertical = false;
  } else {
    return S_OK;
  }
  int first = vertical ? model_.top : model_.left;
  bool moved = false;
  switch (reason) {
    case KZ_SCROLL_SMALLUP:
    case KZ_SCROLL_SMALLDOWN: {
      int step = reason == KZ_SCROLL_SMALLUP ? -1 : 1;
      moved = vertical ? model_.scroll_rows_to(first + step) : model_.scroll_cols_to(first + step);
      break;
    }
    case KZ_SCROLL_LARGEUP:
    case KZ_SCROLL_LARGEDOWN: {
      int direction = reason == KZ_SCROLL_LARGEUP ? -1 : 1;
      moved = vertical ? model_.page_rows(direction) : model_.page_cols(direction);
      break;
    }
    default: moved = vertical ? model_.scroll_rows_to(pos) : model_.scroll_cols_to(pos); break;
  }
  grid::Outcome out;
  out.repaint = moved;
  (vertical ? out.top_changed : out.left_changed) = moved;
  if (!moved) {
    // The bar went where the grid cannot: it goes back.
    syncing_bars_ = true;
    bar->put_Position(static_cast<short>(first));
    syncing_bars_ = false;
  }
  report(out, false);
  return S_OK;
}

STDMETHODIMP CGridBase::GetScrollNeeded(short Direction, VARIANT_BOOL* scrollNeeded) {
  if (!scrollNeeded) return E_POINTER;
  *scrollNeeded = VARIANT_FALSE;
  if (Direction != kHorizontal && Direction != kVertical) return E_INVALIDARG;
  return bool_out(scrollNeeded, bars_[Direction].bar.get() != nullptr);
}

// A press that the tessel saw on the bar's place, in the bar window's coordinates.
STDMETHODIMP CGridBase::ScrollBarPtrDown(short Direction, short x, short y) {
  if (Direction != kHorizontal && Direction != kVertical) return E_INVALIDARG;
  if (!bars_[Direction].bar) return S_FALSE;
  Ref<IWindow> window;
  HRESULT hr = bars_[Direction].bar->get_window(window.put());
  Ref<ISystemEventHandler2> handler;
  if (SUCCEEDED(hr) && window) hr = window->QueryInterface(IID_ISystemEventHandler2, handler.put_void());
  if (FAILED(hr) || !handler) return FAILED(hr) ? hr : E_FAIL;
  return handler->InternalPointerDown(x, y);
}

}  // namespace kz
