#include "controls/menu/menu_items.h"

#include <vector>

#include "module/unique.h"

namespace kz {

namespace {

constexpr UINT kMaxPositions = 256;

bool read_item(HMENU menu, UINT position, UINT mask, MENUITEMINFOW* info) {
  *info = MENUITEMINFOW{};
  info->cbSize = sizeof(*info);
  info->fMask = mask;
  return GetMenuItemInfoW(menu, position, TRUE, info) != FALSE;
}

bool set_data(HMENU menu, UINT position, long handle) {
  MENUITEMINFOW info{};
  info.cbSize = sizeof(info);
  info.fMask = MIIM_DATA;
  info.dwItemData = static_cast<ULONG_PTR>(handle);
  return SetMenuItemInfoW(menu, position, TRUE, &info) != FALSE;
}

}  // namespace

bool find_menu_item(HMENU menu, long handle, MenuItemPlace* place) {
  if (!menu) return false;
  for (UINT position = 0; position < kMaxPositions; ++position) {
    MENUITEMINFOW info;
    if (!read_item(menu, position, MIIM_DATA | MIIM_SUBMENU, &info)) return false;
    if (info.dwItemData == static_cast<ULONG_PTR>(handle)) {
      *place = MenuItemPlace{menu, position};
      return true;
    }
    // The search is depth first: an item's pop-up is searched before the item that follows it.
    if (info.hSubMenu && find_menu_item(info.hSubMenu, handle, place)) return true;
  }
  return false;
}

std::wstring menu_item_text(const MenuItemPlace& place) {
  MENUITEMINFOW info;
  if (!read_item(place.menu, place.position, MIIM_FTYPE | MIIM_STRING, &info)) return {};
  // A separator keeps the text it had before; its name is the one that made it.
  if (info.fType & MFT_SEPARATOR) return L"-";
  std::vector<WCHAR> text(info.cch + 1);
  info.dwTypeData = text.data();
  info.cch = static_cast<UINT>(text.size());
  if (!GetMenuItemInfoW(place.menu, place.position, TRUE, &info) || !info.dwTypeData) return {};
  return std::wstring(text.data(), info.cch);
}

bool append_menu_item(HMENU menu, long handle) {
  if (!AppendMenuW(menu, MF_STRING | MF_ENABLED, static_cast<UINT_PTR>(handle), L"--")) return false;
  int count = GetMenuItemCount(menu);
  // AppendMenuW sets the command but not the data, so the new item is reached as the last
  // position: 3 items give position 2.
  return count > 0 && set_data(menu, static_cast<UINT>(count - 1), handle);
}

HMENU menu_item_popup(const MenuItemPlace& place) {
  MENUITEMINFOW info;
  if (!read_item(place.menu, place.position, MIIM_DATA | MIIM_SUBMENU | MIIM_STATE, &info)) return nullptr;
  if (info.hSubMenu) return info.hSubMenu;
  std::wstring text = menu_item_text(place);
  UniqueMenu made(CreatePopupMenu());
  if (!made || !RemoveMenu(place.menu, place.position, MF_BYPOSITION)) return nullptr;
  if (!InsertMenuW(place.menu, place.position, MF_BYPOSITION | MF_POPUP | MF_STRING,
                   reinterpret_cast<UINT_PTR>(made.get()), text.c_str())) {
    return nullptr;
  }
  HMENU popup = made.release();  // the item's menu owns it now
  // The item keeps its handle and whether it was greyed or checked.
  MENUITEMINFOW kept{};
  kept.cbSize = sizeof(kept);
  kept.fMask = MIIM_DATA | MIIM_STATE;
  kept.dwItemData = info.dwItemData;
  kept.fState = info.fState;
  SetMenuItemInfoW(place.menu, place.position, TRUE, &kept);
  return popup;
}

}  // namespace kz
