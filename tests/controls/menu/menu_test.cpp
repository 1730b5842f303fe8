// A frame's menu on the system's menus: item handles, the pop-up conversion, separators,
// enabled and checked items, destruction with children, and choices arriving as real
// WM_COMMAND messages of the frame's window.
#include <windows.h>
#include <olectl.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "controls/menu/menu_internal.h"
#include "tests/shell/shell_fixture.h"

namespace {

using kztest::Ref;

// The plain listener, recording (menu, handle) of each choice.
class MenuChoices : public IMenuEvents {
 public:
  static constexpr auto& kInterfaces = kz::only_interface<MenuChoices, IMenuEvents>;
  std::vector<std::pair<IMenu*, long>> chosen;
  // The menu pointer is stored without AddRef, so a recorded entry is good for comparing
  // identities, not for calling into a menu that may be gone.
  STDMETHODIMP MenuItemChosen(IMenu* menu, long handle) override {
    chosen.emplace_back(menu, handle);
    return S_OK;
  }
};

using MenuListener = kz::Object<MenuChoices, kz::Freed::ByScope>;

// An object that hears no menu events at all.
class DeafObject : public IUnknown {
 public:
  // The table lists IUnknown alone. That lets a test offer a valid COM object as a listener and
  // still have the request for the event interface refused.
  static constexpr kz::InterfaceEntry<DeafObject> kInterfaces[] = {{IID_IUnknown, kz::as<DeafObject, IUnknown>}};
};

using Deaf = kz::Object<DeafObject, kz::Freed::ByScope>;

// Gives each test a frame whose menu has been fetched but holds no items yet. The tests depend on
// that empty start: the first item() of a test yields handle 42 and sits at position 0 of the bar.
class MenuTest : public kztest::OneFrameTest {
 protected:
  MenuTest() : OneFrameTest({40, 40, 220, 160, KZ_BORDERSTYLE_THIN}) {}
  void SetUp() override {
    OneFrameTest::SetUp();
    // A fatal failure inside the base SetUp returns from that function alone, so without this
    // check frame_ could be used before it exists.
    if (HasFatalFailure()) return;
    ASSERT_HRESULT_SUCCEEDED(frame_->get_Menu(menu_.put()));
  }

  // Parent 0 means the bar itself. A failed creation is reported but does not stop the test, and 0
  // comes back. Without a name the item keeps the default text "--".
  long item(long parent, const WCHAR* name = nullptr) {
    long handle = 0;
    EXPECT_HRESULT_SUCCEEDED(menu_->CreateMenuItem(parent, &handle));
    if (name) set_name(handle, name);
    return handle;
  }
  // The caller keeps ownership of the string, so it is freed here after the call, whether or not
  // the call succeeded.
  void set_name(long handle, const WCHAR* name) {
    BSTR text = SysAllocString(name);
    EXPECT_HRESULT_SUCCEEDED(menu_->put_MenuItemName(handle, text));
    SysFreeString(text);
  }
  // Takes ownership of the returned string and frees it; SysFreeString accepts null. A null string
  // and an empty one both come back as L"", so callers cannot tell them apart.
  std::wstring name_of(long handle) {
    BSTR text = nullptr;
    EXPECT_HRESULT_SUCCEEDED(menu_->get_MenuItemName(handle, &text));
    std::wstring result(text ? text : L"");
    SysFreeString(text);
    return result;
  }
  // The native item at position of menu.
  static MENUITEMINFOW native(HMENU menu, UINT position) {
    MENUITEMINFOW info{};
    // The system checks cbSize to learn which layout the caller uses, and fills just the fields
    // named in fMask. A field read by a test therefore needs its flag here. If the call fails, the
    // zeroed structure is returned and the test goes on.
    info.cbSize = sizeof(info);
    info.fMask = MIIM_DATA | MIIM_SUBMENU | MIIM_STATE | MIIM_FTYPE | MIIM_ID;
    EXPECT_TRUE(GetMenuItemInfoW(menu, position, TRUE, &info)) << "no item at position " << position;
    return info;
  }
  static std::wstring native_text(HMENU menu, UINT position) {
    // Room for 255 characters and the terminator; the longest text used here has 100. Zero-filling
    // makes a failed read come back as an empty string.
    WCHAR text[256] = {};
    GetMenuStringW(menu, position, text, 256, MF_BYPOSITION);
    return text;
  }
  // Sends the command through the frame's window rather than calling the menu. Callers inspect the
  // listener as soon as this returns, so post must have had the message handled by then.
  void choose(WPARAM wParam, LPARAM lParam = 0) { post(hwnd_, WM_COMMAND, wParam, lParam); }

  Ref<IMenu2> menu_;
};

TEST_F(MenuTest, HandlesCountFromFortyTwoAcrossBarAndPopUpsAndAreNeverReused) {
  // Declarators are evaluated left to right, which fixes the numbering: file gets 42, edit 43, and
  // open, a child of file, 44. Bar and pop-up items draw on the same counter.
  long file = item(0), edit = item(0), open = item(file);
  EXPECT_EQ(file, 42);
  EXPECT_EQ(edit, 43);
  EXPECT_EQ(open, 44);
  ASSERT_HRESULT_SUCCEEDED(menu_->DestroyMenuItem(edit));
  // The freed 43 is not handed out again. The new item follows file on the bar, so it is at
  // position 1 below.
  EXPECT_EQ(item(0), 45);
  // Each native item carries its handle as its command and its data.
  HMENU bar = GetMenu(hwnd_);
  ASSERT_NE(bar, nullptr);
  MENUITEMINFOW added = native(bar, 1);
  EXPECT_EQ(added.dwItemData, 45u);
  EXPECT_EQ(added.wID, 45u);
  EXPECT_EQ(name_of(45), L"--");
}

TEST_F(MenuTest, AChildTurnsItsParentIntoAPopUpItemInPlace) {
  long file = item(0, L"File"), edit = item(0, L"Edit"), help = item(0, L"Help");
  // Disabled before it has a child, so that the conversion to a pop-up item has a state to carry
  // over; the row for edit expects it still grayed afterwards.
  ASSERT_HRESULT_SUCCEEDED(menu_->put_MenuItemEnabled(edit, VARIANT_FALSE));
  const std::wstring long_name(100, L'x');  // longer than a short text buffer
  set_name(help, long_name.c_str());
  // This first child is what converts edit. The file item gets no child and serves as the
  // unconverted row for comparison.
  long cut = item(edit, L"Cut");
  long about = item(help);

  HMENU bar = GetMenu(hwnd_);
  ASSERT_EQ(GetMenuItemCount(bar), 3);
  struct Row {
    UINT position;
    long handle;
    std::wstring text;
    bool popup;
    bool grayed;
  } rows[] = {{0, file, L"File", false, false}, {1, edit, L"Edit", true, true}, {2, help, long_name, true, false}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.position);
    MENUITEMINFOW info = native(bar, row.position);
    EXPECT_EQ(info.dwItemData, static_cast<ULONG_PTR>(row.handle));
    // A non-null hSubMenu is what marks the native item as a pop-up. Handle, state and text are
    // checked beside it because the conversion must keep all three, at the same position.
    EXPECT_EQ(info.hSubMenu != nullptr, row.popup);
    EXPECT_EQ((info.fState & MFS_GRAYED) != 0, row.grayed);
    EXPECT_EQ(native_text(bar, row.position), row.text);
    EXPECT_EQ(name_of(row.handle), row.text);
  }
  // The children sit in the pop-ups, found by their handles.
  HMENU edit_popup = GetSubMenu(bar, 1);
  ASSERT_EQ(GetMenuItemCount(edit_popup), 1);
  EXPECT_EQ(native(edit_popup, 0).dwItemData, static_cast<ULONG_PTR>(cut));
  EXPECT_EQ(native_text(edit_popup, 0), L"Cut");
  EXPECT_EQ(name_of(about), L"--");
  // A second child goes to the same pop-up, after the first.
  long copy = item(edit, L"Copy");
  // edit_popup was fetched before this child was added. Finding two items through it shows that
  // the existing pop-up was extended, not replaced.
  ASSERT_EQ(GetMenuItemCount(edit_popup), 2);
  EXPECT_EQ(native(edit_popup, 1).dwItemData, static_cast<ULONG_PTR>(copy));
  // Grandchildren make a pop-up of a pop-up's item.
  long paste_special = item(copy, L"Special");
  // copy is at position 1 of the Edit pop-up, after cut at 0, and has a submenu of its own now
  // that it has a child.
  HMENU copy_popup = GetSubMenu(edit_popup, 1);
  ASSERT_NE(copy_popup, nullptr);
  EXPECT_EQ(native(copy_popup, 0).dwItemData, static_cast<ULONG_PTR>(paste_special));
}

TEST_F(MenuTest, TheNameDashMakesASeparatorAndAnyOtherTextAStringItem) {
  long file = item(0, L"File");
  // Creation order puts the unnamed item at position 1, between its two neighbours, and the loop
  // reads it there.
  long open = item(file, L"Open"), line = item(file), quit = item(file, L"Quit");
  // Fetched after the children exist, since File has no pop-up to return before its first child.
  HMENU popup = GetSubMenu(GetMenu(hwnd_), 0);
  struct Row {
    const WCHAR* name;
    bool separator;
  } rows[] = {{L"-", true}, {L"--", false}, {L"- ", false}, {L"Save", false}, {L"-", true}, {L"", false}};
  // The same item is renamed row after row, so the order matters: it goes from separator to
  // string, back to separator, and then to a string with empty text. Both directions of the change
  // are covered.
  for (const Row& row : rows) {
    // Narrowing character by character is enough for the failure message, as the names in the
    // table are plain ASCII.
    SCOPED_TRACE(testing::Message() << "name \"" << std::string(row.name, row.name + wcslen(row.name)) << "\"");
    set_name(line, row.name);
    // MFT_STRING is zero and cannot be tested as a bit, so a string item is recognised by the
    // absence of MFT_SEPARATOR.
    EXPECT_EQ((native(popup, 1).fType & MFT_SEPARATOR) != 0, row.separator);
    EXPECT_EQ(name_of(line), row.name) << "a separator reads back the name it was given";
  }
  // Its neighbours are untouched.
  EXPECT_EQ(name_of(open), L"Open");
  EXPECT_EQ(name_of(quit), L"Quit");
}

TEST_F(MenuTest, EnabledVisibleAndCheckedFollowTheNativeState) {
  long file = item(0, L"File");
  long open = item(file, L"Open");
  HMENU popup = GetSubMenu(GetMenu(hwnd_), 0);
  enum Property { Enabled, Visible, Checked };
  // Setter and getter are chosen by property, so one row can write through one property and read
  // through another, as in "hide greys", which puts Visible and gets Enabled.
  auto put = [&](Property p, VARIANT_BOOL v) {
    return p == Enabled   ? menu_->put_MenuItemEnabled(open, v)
           : p == Visible ? menu_->put_MenuItemVisible(open, v)
                          : menu_->put_MenuItemChecked(open, v);
  };
  auto get = [&](Property p, VARIANT_BOOL* v) {
    return p == Enabled   ? menu_->get_MenuItemEnabled(open, v)
           : p == Visible ? menu_->get_MenuItemVisible(open, v)
                          : menu_->get_MenuItemChecked(open, v);
  };
  struct Row {
    const char* what;
    Property put;
    VARIANT_BOOL value;
    UINT grayed, checked;  // native state bits expected afterwards
    Property get;
  } rows[] = {
      {"disable", Enabled, VARIANT_FALSE, MF_GRAYED, 0, Enabled},
      {"enable", Enabled, VARIANT_TRUE, 0, 0, Enabled},
      {"hide greys", Visible, VARIANT_FALSE, MF_GRAYED, 0, Enabled},
      {"show", Visible, VARIANT_TRUE, 0, 0, Visible},
      {"a greyed item reads as hidden", Enabled, VARIANT_FALSE, MF_GRAYED, 0, Visible},
      {"check", Checked, VARIANT_TRUE, MF_GRAYED, MFS_CHECKED, Checked},
      {"grey a checked item", Enabled, VARIANT_FALSE, MF_GRAYED, MFS_CHECKED, Checked},
      {"uncheck", Checked, VARIANT_FALSE, MF_GRAYED, 0, Checked},
  };
  // Rows share one item and build on the state left by the row before. "check", for example, runs
  // on an item greyed by the previous row, so it expects both the grayed and the checked bit.
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    ASSERT_HRESULT_SUCCEEDED(put(row.put, row.value));
    UINT state = native(popup, 0).fState;
    // MFS_GRAYED is 3, covering the grayed bit 1 and the disabled bit 2, while the rows expect
    // MF_GRAYED, which is 1. The comparison therefore requires the grayed bit without the disabled
    // one.
    EXPECT_EQ(state & MFS_GRAYED, row.grayed);
    EXPECT_EQ(state & MFS_CHECKED, row.checked);
    // 7 is neither VARIANT_TRUE (-1) nor VARIANT_FALSE (0), so a getter that succeeds without
    // writing its result is caught.
    VARIANT_BOOL got = 7;
    ASSERT_HRESULT_SUCCEEDED(get(row.get, &got));
    // Enabled and Visible are both judged by the grayed bit: there is no separate hidden state,
    // and a greyed item reads false for either property.
    bool expected = row.get == Checked ? row.checked != 0 : row.grayed == 0;
    EXPECT_EQ(got, expected ? VARIANT_TRUE : VARIANT_FALSE);
    // Reading changes nothing.
    EXPECT_EQ(native(popup, 0).fState & (MFS_GRAYED | MFS_CHECKED), row.grayed | row.checked);
  }
}

TEST_F(MenuTest, DestroyingAPopUpItemTakesItsChildrenWithIt) {
  // Builds two levels under File: recent and quit are its children and first is a child of recent.
  // Destroying File has to reach the grandchild as well.
  long file = item(0, L"File"), view = item(0, L"View");
  long recent = item(file, L"Recent");
  long first = item(recent, L"one.txt");
  long quit = item(file, L"Quit");
  ASSERT_HRESULT_SUCCEEDED(menu_->DestroyMenuItem(file));
  HMENU bar = GetMenu(hwnd_);
  ASSERT_EQ(GetMenuItemCount(bar), 1);
  EXPECT_EQ(native(bar, 0).dwItemData, static_cast<ULONG_PTR>(view));
  // Each handle of the removed branch is tried for reading, destroying and as a parent. The last
  // matters because a stale parent must not be taken for the bar, which is 0.
  for (long gone : {file, recent, first, quit}) {
    SCOPED_TRACE(gone);
    BSTR text = nullptr;
    EXPECT_EQ(menu_->get_MenuItemName(gone, &text), E_FAIL);
    EXPECT_EQ(text, nullptr);
    EXPECT_EQ(menu_->DestroyMenuItem(gone), E_FAIL);
    long child = 0;
    EXPECT_EQ(menu_->CreateMenuItem(gone, &child), E_FAIL);
  }
  // Destroying one child leaves the pop-up with the others.
  long zoom = item(view, L"Zoom"), fit = item(view, L"Fit");
  ASSERT_HRESULT_SUCCEEDED(menu_->DestroyMenuItem(zoom));
  HMENU popup = GetSubMenu(bar, 0);
  ASSERT_EQ(GetMenuItemCount(popup), 1);
  EXPECT_EQ(native(popup, 0).dwItemData, static_cast<ULONG_PTR>(fit));
}

TEST_F(MenuTest, EveryItemOperationRefusesAHandleItDoesNotHold) {
  // The one item made here gets handle 42, the single value the operations below would accept.
  item(0, L"File");
  BSTR text = SysAllocString(L"x");
  VARIANT_BOOL flag = 0;
  short shortcut = 0;
  long made = 0;
  // The closures capture text, flag, shortcut and made by reference, so these must stay alive
  // until the loops finish; text is freed after them.
  const std::vector<std::pair<const char*, std::function<HRESULT(long)>>> operations = {
      {"CreateMenuItem", [&](long h) { return menu_->CreateMenuItem(h, &made); }},
      {"DestroyMenuItem", [&](long h) { return menu_->DestroyMenuItem(h); }},
      {"get MenuItemName",
       [&](long h) {
         BSTR out = nullptr;
         return menu_->get_MenuItemName(h, &out);
       }},
      {"put MenuItemName", [&](long h) { return menu_->put_MenuItemName(h, text); }},
      {"get MenuItemShortcut", [&](long h) { return menu_->get_MenuItemShortcut(h, &shortcut); }},
      {"put MenuItemShortcut", [&](long h) { return menu_->put_MenuItemShortcut(h, 5); }},
      {"get MenuItemEnabled", [&](long h) { return menu_->get_MenuItemEnabled(h, &flag); }},
      {"put MenuItemEnabled", [&](long h) { return menu_->put_MenuItemEnabled(h, VARIANT_FALSE); }},
      {"get MenuItemVisible", [&](long h) { return menu_->get_MenuItemVisible(h, &flag); }},
      {"put MenuItemVisible", [&](long h) { return menu_->put_MenuItemVisible(h, VARIANT_FALSE); }},
      {"get MenuItemChecked", [&](long h) { return menu_->get_MenuItemChecked(h, &flag); }},
      {"put MenuItemChecked", [&](long h) { return menu_->put_MenuItemChecked(h, VARIANT_TRUE); }},
  };
  // 41 and 43 are the neighbours of the one live handle, and 43 is also the next to be given out.
  // 0 is left out because CreateMenuItem accepts it as the bar.
  for (long handle : {1L, 41L, 43L, 1000L, -1L}) {
    for (const auto& [name, operation] : operations) {
      SCOPED_TRACE(testing::Message() << name << " of handle " << handle);
      EXPECT_EQ(operation(handle), E_FAIL);
    }
  }
  EXPECT_EQ(made, 0);
  SysFreeString(text);
  // A refused CreateMenuItem must not leave an item behind on the bar, nor a refused
  // DestroyMenuItem take File away.
  EXPECT_EQ(GetMenuItemCount(GetMenu(hwnd_)), 1);
}

TEST_F(MenuTest, ACommandOfTheFrameWindowReachesTheListenerWithItsHandle) {
  long file = item(0, L"File");
  long open = item(file, L"Open");
  MenuListener listener;
  Ref<IConnectionPointContainer> container;
  ASSERT_HRESULT_SUCCEEDED(menu_->QueryInterface(IID_IConnectionPointContainer, container.put_void()));
  Ref<IConnectionPoint> point;
  // The point is looked up by the dispatch interface's id, yet the listener given to Advise
  // implements IMenuEvents and receives MenuItemChosen directly.
  ASSERT_HRESULT_SUCCEEDED(container->FindConnectionPoint(DIID__IMenuEvents_dispatch, point.put()));
  DWORD cookie = 0;
  ASSERT_HRESULT_SUCCEEDED(point->Advise(&listener, &cookie));

  struct Row {
    const char* what;
    WPARAM wParam;
    LPARAM lParam;
    std::vector<long> chosen;
  } rows[] = {
      {"a menu choice", MAKEWPARAM(open, 0), 0, {open}},
      {"an accelerator", MAKEWPARAM(open, 1), 0, {open}},
      {"a handle the menu never made still fires", MAKEWPARAM(7, 0), 0, {7}},
      {"a child control's notification", MAKEWPARAM(open, BN_CLICKED), reinterpret_cast<LPARAM>(hwnd_), {}},
  };
  // The low word carries the handle, here 43 for open; the high word is 0 for a menu and 1 for an
  // accelerator. BN_CLICKED is 0, so the last row has the same wParam as the first and differs by
  // its non-null lParam alone, which marks a control's notification.
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    listener.chosen.clear();
    choose(row.wParam, row.lParam);
    std::vector<long> handles;
    for (const auto& [menu, handle] : listener.chosen) {
      EXPECT_EQ(menu, static_cast<IMenu*>(menu_.get()));
      handles.push_back(handle);
    }
    // Comparing whole lists also catches a choice that is delivered twice.
    EXPECT_EQ(handles, row.chosen);
  }
  // Once the listener leaves, choices reach no one.
  ASSERT_HRESULT_SUCCEEDED(point->Unadvise(cookie));
  listener.chosen.clear();
  choose(MAKEWPARAM(open, 0));
  EXPECT_TRUE(listener.chosen.empty());
}

TEST_F(MenuTest, TheEventSourceTakesOneListenerOfItsOwnInterface) {
  MenuListener first, second;
  Deaf deaf;
  Ref<kz::IMenuInternal> internal;
  ASSERT_HRESULT_SUCCEEDED(menu_->QueryInterface(__uuidof(kz::IMenuInternal), internal.put_void()));
  DWORD cookie = 0, other = 0;
  // Two different refusals with one result: here the id is not the menu's event interface; in the
  // next call the id is right but the object does not answer to it.
  EXPECT_EQ(internal->AdviseListener(IID_IWindowEvents, &first, &other), CONNECT_E_CANNOTCONNECT);
  EXPECT_EQ(internal->AdviseListener(IID_IMenuEvents, &deaf, &other), CONNECT_E_CANNOTCONNECT);
  ASSERT_HRESULT_SUCCEEDED(internal->AdviseListener(IID_IMenuEvents, &first, &cookie));
  EXPECT_EQ(internal->AdviseListener(IID_IMenuEvents, &second, &other), CONNECT_E_ADVISELIMIT);
  // None of the three refusals may hand out a cookie.
  EXPECT_EQ(other, 0u);
  // The connection point refuses the same way.
  Ref<IConnectionPointContainer> container;
  ASSERT_HRESULT_SUCCEEDED(menu_->QueryInterface(IID_IConnectionPointContainer, container.put_void()));
  Ref<IConnectionPoint> point;
  EXPECT_EQ(container->FindConnectionPoint(DIID__IWindowEvents_dispatch, point.put()), CONNECT_E_NOCONNECTION);
  ASSERT_HRESULT_SUCCEEDED(container->FindConnectionPoint(DIID__IMenuEvents_dispatch, point.put()));
  // The single place is shared: the listener entered through AdviseListener also blocks Advise on
  // the connection point.
  EXPECT_EQ(point->Advise(&second, &other), CONNECT_E_ADVISELIMIT);

  // No item has handle 50; FireMenu passes on the number it is given without looking for an item.
  ASSERT_HRESULT_SUCCEEDED(menu_->FireMenu(50));
  EXPECT_EQ(first.chosen.size(), 1u);
  EXPECT_TRUE(second.chosen.empty());
  // The place is free again once the first leaves.
  ASSERT_HRESULT_SUCCEEDED(internal->UnadviseListener(cookie));
  // The cookie is spent after its first use, so a repeated removal is reported instead of touching
  // a later listener.
  EXPECT_EQ(internal->UnadviseListener(cookie), CONNECT_E_NOCONNECTION);
  ASSERT_HRESULT_SUCCEEDED(point->Advise(&second, &other));
  ASSERT_HRESULT_SUCCEEDED(menu_->FireMenu(51));
  ASSERT_EQ(second.chosen.size(), 1u);
  EXPECT_EQ(second.chosen[0].second, 51);
  // Still one entry, the 50 from before: the departed listener did not hear 51.
  EXPECT_EQ(first.chosen.size(), 1u);
  EXPECT_HRESULT_SUCCEEDED(point->Unadvise(other));  // the listener is about to go
}

TEST_F(MenuTest, TheFramesTreeFitsTheClientAreaThatTheBarLeaves) {
  // The menu object already exists at this point, but without items it takes no room, so this is
  // the full client area.
  RECT before{};
  GetClientRect(hwnd_, &before);
  item(0, L"File");
  RECT after{};
  GetClientRect(hwnd_, &after);
  // Fatal, because if the client area had not shrunk the size checks below would pass without
  // proving that the tree followed it.
  ASSERT_LT(after.bottom, before.bottom) << "the bar took no room";
  Ref<IWindow> root(root_of(frame_));
  short height = 0, width = 0;
  root->get_Height(&height);
  root->get_Width(&width);
  // A client rectangle starts at 0,0, so its bottom and right are the height and width.
  EXPECT_EQ(height, after.bottom);
  EXPECT_EQ(width, after.right);
  // Without items the bar takes no room, and the tree has the whole client area again.
  ASSERT_HRESULT_SUCCEEDED(menu_->DestroyMenuItem(42));
  RECT empty{};
  GetClientRect(hwnd_, &empty);
  root->get_Height(&height);
  EXPECT_EQ(height, empty.bottom);
}

TEST_F(MenuTest, TheMenuBelongsToItsFrameAndEndsWithIt) {
  Ref<IMenu2> again;
  ASSERT_HRESULT_SUCCEEDED(frame_->get_Menu(again.put()));
  EXPECT_EQ(again.get(), menu_.get());
  long file = item(0, L"File");
  item(file, L"Open");
  // Both native handles are taken while the window exists, since they cannot be looked up through
  // hwnd_ once the frame is destroyed.
  HMENU bar = GetMenu(hwnd_);
  HMENU popup = GetSubMenu(bar, 0);
  ASSERT_TRUE(IsMenu(bar));

  ASSERT_HRESULT_SUCCEEDED(shell_->DestroyFrame(frame_));
  flush();
  EXPECT_FALSE(IsMenu(bar));
  // Checked separately from the bar, because a pop-up detached from its bar would not be destroyed
  // along with it.
  EXPECT_FALSE(IsMenu(popup));
  // The application's reference outlives the frame and its bar: items fail, nothing is made.
  long handle = 0;
  EXPECT_EQ(menu_->CreateMenuItem(0, &handle), E_FAIL);
  EXPECT_EQ(handle, 0);
  BSTR text = nullptr;
  EXPECT_EQ(menu_->get_MenuItemName(file, &text), E_FAIL);
  Ref<IMenu2> none;
  // frame_ is still callable after DestroyFrame, but asking it for the menu fails and leaves the
  // result null rather than making a new menu.
  EXPECT_EQ(frame_->get_Menu(none.put()), E_FAIL);
  EXPECT_EQ(none.get(), nullptr);
}

TEST_F(MenuTest, AScriptSeesTheMenuThroughItsTypeLibrary) {
  // Late-bound calls as a script makes them: the frame's Menu, then its members by name.
  VARIANT result;
  VariantInit(&result);
  Ref<IDispatch> frame_dispatch;
  ASSERT_HRESULT_SUCCEEDED(frame_->QueryInterface(IID_IDispatch, frame_dispatch.put_void()));
  ASSERT_HRESULT_SUCCEEDED(
      kztest::call_by_name(frame_dispatch.get(), L"Menu", DISPATCH_PROPERTYGET, nullptr, 0, &result));
  ASSERT_EQ(result.vt, VT_DISPATCH);
  Ref<IDispatch> menu(result.pdispVal);
  VARIANT parent;
  // An I4 of 0 names the bar as parent, as in item(). The new handle comes back through the result
  // variant, and that variant then serves as the argument of the next call.
  parent.vt = VT_I4;
  parent.lVal = 0;
  VARIANT handle;
  VariantInit(&handle);
  ASSERT_HRESULT_SUCCEEDED(kztest::call_by_name(menu.get(), L"CreateMenuItem", DISPATCH_METHOD, &parent, 1, &handle));
  EXPECT_EQ(handle.vt, VT_I4);
  EXPECT_EQ(handle.lVal, 42);
  VARIANT checked;
  VariantInit(&checked);
  ASSERT_HRESULT_SUCCEEDED(
      kztest::call_by_name(menu.get(), L"MenuItemChecked", DISPATCH_PROPERTYGET, &handle, 1, &checked));
  EXPECT_EQ(checked.vt, VT_BOOL);
  // A new item starts unchecked; the type check before this line matters because boolVal has
  // meaning just for VT_BOOL.
  EXPECT_EQ(checked.boolVal, VARIANT_FALSE);
}

}  // namespace
