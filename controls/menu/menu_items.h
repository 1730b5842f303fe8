#pragma once
// The items of a system menu tree, found by the handle each item carries as its item data.
#include <windows.h>
#include <string>

namespace kz {

struct MenuItemPlace {
  HMENU menu = nullptr;  // the menu (bar or pop-up) that holds the item
  UINT position = 0;
};

// Walks menu's positions (at most 256, up to the first that does not exist), descending
// into pop-ups, for the item whose data is handle.
bool find_menu_item(HMENU menu, long handle, MenuItemPlace* place);
// The item's whole text (empty for a separator).
std::wstring menu_item_text(const MenuItemPlace& place);
// Appends an enabled string item "--" that carries handle as its command and its data.
bool append_menu_item(HMENU menu, long handle);
// The item's pop-up menu; a plain item becomes a pop-up item at the same position with the
// same text, data and state. Null when that fails.
HMENU menu_item_popup(const MenuItemPlace& place);

}  // namespace kz
