// A window's own scroll bars. Each bar draws on a child window that the window keeps
// at its right (vertical) or bottom (horizontal) edge, against the virtual offset that
// moves every other child; the bar scrolls the window by that offset unless a
// listener takes its changes. The window holds its bars and their windows; a bar
// knows the window without holding it, so no cycle keeps either alive.
#include "module/automation.h"
#include "module/module.h"
#include "shell/window/window.h"

namespace kz {

HRESULT CWindow::enable_scroll_bar(Axis axis, bool on) {
  uint8_t& flag = axis == kVerticalAxis ? vertical_scroll_ : horizontal_scroll_;
  if (on == (flag != 0)) return S_OK;
  if (!on) {
    flag = 0;
    Ref<IOwnedScrollBarInternal> bar = std::move(scroll_bars_[axis]);
    Ref<IWindow> bar_window = std::move(scroll_bar_windows_[axis]);
    if (bar) {
      bar->DetachOwner();
      bar->putref_window(nullptr);
    }
    if (bar_window) DestroyChildWindow(bar_window.get());
    place_scroll_bars();
    Invalidate();
    return S_OK;
  }
  Ref<IOwnedScrollBarInternal> bar;
  HRESULT hr = module()->create_object(CLSID_CScrollBar, __uuidof(IOwnedScrollBarInternal), bar.put_void());
  if (FAILED(hr)) return hr;
  short preferred = 0;
  bar->get_PreferredWidth(&preferred);
  Ref<IWindow> bar_window;
  hr = CreateChildWindow(0, 0, axis == kVerticalAxis ? preferred : width_, axis == kVerticalAxis ? height_ : preferred,
                         VARIANT_TRUE, bar_window.put());
  if (FAILED(hr)) return hr;
  bar->AttachOwner(automation(), axis == kVerticalAxis ? KZ_SCROLL_VERTICAL : KZ_SCROLL_HORIZONTAL);
  hr = bar->putref_window(bar_window.get());
  if (FAILED(hr)) {
    bar->DetachOwner();
    DestroyChildWindow(bar_window.get());
    return hr;
  }
  flag = 0xFF;
  scroll_bars_[axis] = std::move(bar);
  scroll_bar_windows_[axis] = std::move(bar_window);
  place_scroll_bars();
  Invalidate();
  return S_OK;
}

short CWindow::scroll_bar_thickness(Axis axis) {
  if (!scroll_bar_windows_[axis]) return 0;
  short w = 0, h = 0;
  if (axis == kVerticalAxis) {
    scroll_bar_windows_[axis]->get_Width(&w);
    return w;
  }
  scroll_bar_windows_[axis]->get_Height(&h);
  return h;
}

void CWindow::place_scroll_bars() {
  short vertical = scroll_bar_thickness(kVerticalAxis), horizontal = scroll_bar_thickness(kHorizontalAxis);
  // Children sit at their bounds plus the virtual offset: the bars take it back off.
  if (scroll_bar_windows_[kVerticalAxis]) {
    scroll_bar_windows_[kVerticalAxis]->SetBounds(static_cast<short>(width_ - vertical - virtual_x_),
                                                  static_cast<short>(-virtual_y_), vertical,
                                                  static_cast<short>(height_ - horizontal));
  }
  if (scroll_bar_windows_[kHorizontalAxis]) {
    scroll_bar_windows_[kHorizontalAxis]->SetBounds(static_cast<short>(-virtual_x_),
                                                    static_cast<short>(height_ - horizontal - virtual_y_),
                                                    static_cast<short>(width_ - vertical), horizontal);
  }
}

void CWindow::drop_scroll_bars() {
  for (Ref<IOwnedScrollBarInternal>& bar : scroll_bars_) {
    if (!bar) continue;
    bar->DetachOwner();
    bar->putref_window(nullptr);
    bar.reset();
  }
}

HRESULT CWindow::scroll_bar_of(Axis axis, IScrollBar** value) {
  if (!value) return E_POINTER;
  *value = nullptr;
  if (!scroll_bars_[axis]) return S_OK;  // not enabled: Nothing
  return scroll_bars_[axis]->QueryInterface(IID_IScrollBar, reinterpret_cast<void**>(value));
}

STDMETHODIMP CWindow::get_HorizontalScrollEnabled(VARIANT_BOOL* value) {
  return value ? (*value = to_bool(horizontal_scroll_), S_OK) : E_POINTER;
}
STDMETHODIMP CWindow::put_HorizontalScrollEnabled(VARIANT_BOOL value) {
  return enable_scroll_bar(kHorizontalAxis, value != VARIANT_FALSE);
}
STDMETHODIMP CWindow::get_VerticalScrollEnabled(VARIANT_BOOL* value) {
  return value ? (*value = to_bool(vertical_scroll_), S_OK) : E_POINTER;
}
STDMETHODIMP CWindow::put_VerticalScrollEnabled(VARIANT_BOOL value) {
  return enable_scroll_bar(kVerticalAxis, value != VARIANT_FALSE);
}
STDMETHODIMP CWindow::get_HorizontalScrollBar(IScrollBar** value) { return scroll_bar_of(kHorizontalAxis, value); }
STDMETHODIMP CWindow::get_VerticalScrollBar(IScrollBar** value) { return scroll_bar_of(kVerticalAxis, value); }

// Without the bars; a bar that changed its thickness is put back at the edge first.
STDMETHODIMP CWindow::get_InternalWidth(short* value) {
  if (!value) return E_POINTER;
  place_scroll_bars();
  *value = static_cast<short>(width_ - scroll_bar_thickness(kVerticalAxis));
  return S_OK;
}
STDMETHODIMP CWindow::get_InternalHeight(short* value) {
  if (!value) return E_POINTER;
  place_scroll_bars();
  *value = static_cast<short>(height_ - scroll_bar_thickness(kHorizontalAxis));
  return S_OK;
}

}  // namespace kz
