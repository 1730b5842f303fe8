/*
 * Puts a native menu bar on one frame and keeps its items in the system's menu alone: a call looks
 * its handle up in the bar through find and works on the menu and position it gets back. The bar
 * is made by the first CreateMenuItem and goes with detach. Creating, deleting, renaming and
 * enabling items end in redraw, which also refits the frame's contents. The automation forms at
 * the end convert their values and call the byte and HostString forms.
 */
#include "controls/menu/menu.h"

#include "module/automation.h"
#include "module/module.h"

namespace kz {

// One connection point answers to both the custom and the dispatch identifier of the events, and
// takes a single listener.
CMenu::CMenu(Module* module)
    : ObjectBase(module), point_(this, IID_IMenuEvents, DIID__IMenuEvents_dispatch, SinkLimit::One) {
  publish({&point_});
}

CMenu::~CMenu() { detach(); }

// Null without a frame or when the frame gives no handle; callers take that as nothing to work on.
HWND CMenu::window() const {
  LONG handle = 0;
  if (!frame_ || FAILED(frame_->get_SystemWindow(&handle))) return nullptr;
  return reinterpret_cast<HWND>(static_cast<INT_PTR>(handle));
}

STDMETHODIMP CMenu::attach(IFrame* frame) {
  if (!frame) return E_POINTER;
  // Attaching the same frame again is harmless and gives S_FALSE; another frame is refused until
  // detach.
  if (frame_) return frame_ == frame ? S_FALSE : E_FAIL;  // a menu sits on one frame
  frame_.assign(frame);
  return S_OK;
}

STDMETHODIMP CMenu::detach() {
  // The bar leaves the window before it is destroyed, so the window never keeps a dead menu. A
  // different menu set on the window meanwhile is left alone.
  if (bar_) {
    if (HWND hwnd = window(); hwnd && GetMenu(hwnd) == bar_.get()) SetMenu(hwnd, nullptr);
    bar_.reset();
  }
  frame_.reset();
  return S_OK;
}

// bar_ is filled only after SetMenu has succeeded; on failure the local owner destroys the new
// menu and a later call can try again.
bool CMenu::ensure_bar() {
  if (bar_) return true;
  HWND hwnd = window();
  if (!hwnd) return false;
  UniqueMenu bar(CreateMenu());
  if (!bar || !SetMenu(hwnd, bar.get())) return false;
  bar_ = std::move(bar);
  DrawMenuBar(hwnd);
  return true;
}

// Before the first item there is no bar, so any handle is unknown.
bool CMenu::find(long handle, MenuItemPlace* place) const { return bar_ && find_menu_item(bar_.get(), handle, place); }

void CMenu::redraw() const {
  HWND hwnd = window();
  if (!hwnd) return;
  DrawMenuBar(hwnd);
  // A bar with items takes its height from the client area (an empty one takes none): the
  // frame's tree is fitted to what the bar leaves.
  RECT client{};
  Ref<IWindow> root;
  short width = 0, height = 0;
  if (!GetClientRect(hwnd, &client) || FAILED(frame_->get_window(root.put())) || !root) return;
  root->get_Width(&width);
  root->get_Height(&height);
  // The root already fills the client area, so there is nothing to refit. If a bar 20 high has
  // just appeared, a root of 300 meets a client height of 280 and the code goes on.
  if (width == client.right && height == client.bottom) return;
  short left = 0, top = 0, frame_width = 0, frame_height = 0;
  // The same bounds are set again on purpose: the outer size stays, and the call is there to have
  // the tree fitted anew.
  if (SUCCEEDED(frame_->GetBounds(&left, &top, &frame_width, &frame_height))) {
    frame_->SetBounds(left, top, frame_width, frame_height);
  }
}

// ---- Items ------------------------------------------------------------------------------

STDMETHODIMP CMenu::CreateMenuItem(long parent, long* handle) {
  if (!handle) return E_POINTER;
  *handle = 0;
  if (!ensure_bar()) return E_FAIL;
  HMENU menu = bar_.get();
  // Parent 0 means the bar itself; any other value must be the handle of an existing item, whose
  // pop-up receives the new one.
  if (parent != 0) {
    MenuItemPlace place;
    if (!find(parent, &place)) return E_FAIL;
    menu = menu_item_popup(place);
    if (!menu) return E_FAIL;
  }
  // The number advances only after the item is in the menu, so a failed call uses none up, and
  // deleting an item does not free its number for another.
  if (!append_menu_item(menu, next_handle_)) return E_FAIL;
  *handle = next_handle_++;
  redraw();
  return S_OK;
}

STDMETHODIMP CMenu::DestroyMenuItem(long handle) {
  MenuItemPlace place;
  if (!find(handle, &place)) return E_FAIL;
  if (!DeleteMenu(place.menu, place.position, MF_BYPOSITION)) return E_FAIL;  // a pop-up goes with it
  redraw();
  return S_OK;
}

STDMETHODIMP CMenu::get_MenuItemName(long handle, HostString** value) {
  if (!value) return E_POINTER;
  *value = nullptr;
  MenuItemPlace place;
  if (!find(handle, &place)) return E_FAIL;
  std::wstring text = menu_item_text(place);
  return module()->host()->CreateStringW(text.c_str(), static_cast<UINT>(text.size()), value);
}

STDMETHODIMP CMenu::put_MenuItemName(long handle, HostString* value) {
  MenuItemPlace place;
  if (!find(handle, &place)) return E_FAIL;
  const WCHAR* text = L"";
  // A null value stands for an empty name and is neither locked nor unlocked.
  if (value && FAILED(value->LockWide(&text))) return E_OUTOFMEMORY;
  // Only a name of exactly one hyphen makes a separator; two hyphens are ordinary text.
  bool separator = wcscmp(text, L"-") == 0;
  MENUITEMINFOW info{};
  info.cbSize = sizeof(info);
  // For a separator the string flag stays out of the mask, so the text is not stored and the item
  // reads back without the hyphen.
  info.fMask = MIIM_FTYPE | (separator ? 0 : MIIM_STRING);
  info.fType = separator ? MFT_SEPARATOR : MFT_STRING;
  info.dwTypeData = const_cast<WCHAR*>(text);
  // TRUE means that the item is given by position. The text stays locked until the system has
  // copied it.
  BOOL done = SetMenuItemInfoW(place.menu, place.position, TRUE, &info);
  if (value) value->UnlockWide();
  if (!done) return E_FAIL;
  redraw();
  return S_OK;
}

// The desktop's menus show no shortcuts: the value is taken and forgotten.
STDMETHODIMP CMenu::get_MenuItemShortcut(long handle, short* value) {
  if (!value) return E_POINTER;
  *value = 0;
  MenuItemPlace place;
  // An unknown handle still fails, as with the other properties.
  return find(handle, &place) ? S_OK : E_FAIL;
}

STDMETHODIMP CMenu::put_MenuItemShortcut(long handle, short value) {
  MenuItemPlace place;
  return find(handle, &place) ? S_OK : E_FAIL;
}

STDMETHODIMP CMenu::get_MenuItemEnabled(long handle, uint8_t* value) {
  if (!value) return E_POINTER;
  *value = 0;
  MenuItemPlace place;
  if (!find(handle, &place)) return E_FAIL;
  // For an item with a pop-up the high byte holds the pop-up's item count, but the two flags
  // tested lie in the low byte, so the test works for both kinds. True is 0xFF in this form.
  UINT state = GetMenuState(place.menu, place.position, MF_BYPOSITION);
  *value = (state & (MF_GRAYED | MF_DISABLED)) ? 0 : 0xFF;
  return S_OK;
}

STDMETHODIMP CMenu::put_MenuItemEnabled(long handle, uint8_t value) {
  MenuItemPlace place;
  if (!find(handle, &place)) return E_FAIL;
  EnableMenuItem(place.menu, place.position, MF_BYPOSITION | (value ? MF_ENABLED : MF_GRAYED));
  redraw();
  return S_OK;
}

// Native menus cannot hide an item: visibility is the item's enabled state.
STDMETHODIMP CMenu::get_MenuItemVisible(long handle, uint8_t* value) { return get_MenuItemEnabled(handle, value); }
// Both properties share one state: after visible is set to 0, enabled reads 0 too, and setting
// either one to true undoes it.
STDMETHODIMP CMenu::put_MenuItemVisible(long handle, uint8_t value) { return put_MenuItemEnabled(handle, value); }

STDMETHODIMP CMenu::get_MenuItemChecked(long handle, uint8_t* value) {
  if (!value) return E_POINTER;
  *value = 0;
  MenuItemPlace place;
  if (!find(handle, &place)) return E_FAIL;
  MENUITEMINFOW info{};
  info.cbSize = sizeof(info);
  info.fMask = MIIM_STATE;
  if (!GetMenuItemInfoW(place.menu, place.position, TRUE, &info)) return E_FAIL;
  *value = (info.fState & MFS_CHECKED) ? 0xFF : 0;
  return S_OK;
}

STDMETHODIMP CMenu::put_MenuItemChecked(long handle, uint8_t value) {
  MenuItemPlace place;
  if (!find(handle, &place)) return E_FAIL;
  // No redraw here: items on the bar itself show no check mark, and a pop-up is drawn when it
  // opens.
  CheckMenuItem(place.menu, place.position, MF_BYPOSITION | (value ? MF_CHECKED : MF_UNCHECKED));
  return S_OK;
}

// ---- Events -----------------------------------------------------------------------------

STDMETHODIMP CMenu::FireMenu(long handle) {
  Ref<IMenuInternal> keep = Ref<IMenuInternal>::share(this);  // a listener may release the menu
  // The handle is passed on without a lookup, and S_OK is returned whatever the listener does.
  point_.sinks().fire<IMenuEvents>(KZ_EVENT(IMenuEvents, MenuItemChosen), static_cast<IMenu*>(automation()), handle);
  return S_OK;
}

// Either identifier leads to the same connection point. The cookie is cleared first, so a refused
// caller reads 0.
STDMETHODIMP CMenu::AdviseListener(REFIID iid, IUnknown* listener, DWORD* cookie) {
  if (cookie) *cookie = 0;
  if (!IsEqualIID(iid, IID_IMenuEvents) && !IsEqualIID(iid, DIID__IMenuEvents_dispatch)) return CONNECT_E_CANNOTCONNECT;
  return point_.Advise(listener, cookie);
}

STDMETHODIMP CMenu::UnadviseListener(DWORD cookie) { return point_.Unadvise(cookie); }

// ---- Automation forms -------------------------------------------------------------------

STDMETHODIMP CMenu::get_MenuItemName(long handle, BSTR* value) {
  return string_result(value, [&](HostString** text) { return get_MenuItemName(handle, text); });
}

STDMETHODIMP CMenu::put_MenuItemName(long handle, BSTR value) {
  return with_text(module(), value, [&](HostString* text) { return put_MenuItemName(handle, text); });
}

namespace {

// The flag starts at 0, so a getter that fails leaves the caller with false as well as the error
// code.
template <class Getter>
HRESULT flag_result(VARIANT_BOOL* value, Getter get) {
  if (!value) return E_POINTER;
  uint8_t flag = 0;
  HRESULT hr = get(&flag);
  *value = to_bool(flag);
  return hr;
}

}  // namespace

STDMETHODIMP CMenu::get_MenuItemEnabled(long handle, VARIANT_BOOL* value) {
  return flag_result(value, [&](uint8_t* flag) { return get_MenuItemEnabled(handle, flag); });
}
// Automation's true is -1 in 16 bits, while the inner forms take a byte; to_flag converts between
// them, here and in the setters below.
STDMETHODIMP CMenu::put_MenuItemEnabled(long handle, VARIANT_BOOL value) {
  return put_MenuItemEnabled(handle, to_flag(value));
}
STDMETHODIMP CMenu::get_MenuItemVisible(long handle, VARIANT_BOOL* value) {
  return flag_result(value, [&](uint8_t* flag) { return get_MenuItemVisible(handle, flag); });
}
STDMETHODIMP CMenu::put_MenuItemVisible(long handle, VARIANT_BOOL value) {
  return put_MenuItemVisible(handle, to_flag(value));
}
STDMETHODIMP CMenu::get_MenuItemChecked(long handle, VARIANT_BOOL* value) {
  return flag_result(value, [&](uint8_t* flag) { return get_MenuItemChecked(handle, flag); });
}
STDMETHODIMP CMenu::put_MenuItemChecked(long handle, VARIANT_BOOL value) {
  return put_MenuItemChecked(handle, to_flag(value));
}

}  // namespace kz
