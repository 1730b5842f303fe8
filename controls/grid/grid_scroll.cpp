// The grid's scroll bars.
#include "controls/grid/grid_base.h"

namespace kz {

// GAP: scroll bars arrive with the scroll-bar class; until then the grid scrolls by
// keys and by TopRow and LeftCol, shows no bar and says so.
void CGridBase::update_scroll_bars() {
  vertical_bar_ = false;
  horizontal_bar_ = false;
}

void CGridBase::release_scroll_bars() {}

STDMETHODIMP CGridBase::GetScrollNeeded(short Direction, VARIANT_BOOL* scrollNeeded) {
  if (!scrollNeeded) return E_POINTER;
  *scrollNeeded = VARIANT_FALSE;
  if (Direction != 0 && Direction != 1) return E_INVALIDARG;
  *scrollNeeded = (Direction == 1 ? vertical_bar_ : horizontal_bar_) ? VARIANT_TRUE : VARIANT_FALSE;
  return S_OK;
}

STDMETHODIMP CGridBase::ScrollBarPtrDown(short Direction, short, short) {
  if (Direction != 0 && Direction != 1) return E_INVALIDARG;
  return E_NOTIMPL;  // GAP: no scroll-bar class yet
}

}  // namespace kz
