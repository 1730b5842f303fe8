#pragma once
// A frame whose windows carry the module's controls, placed the way a tessel places them,
// for the tests of what every control does alike.
#include <olectl.h>

#include <string>

#include "tests/shell/shell_fixture.h"

namespace kztest {

class PlacedControls : public OneFrameTest {
 protected:
  PlacedControls() : OneFrameTest({40, 40, 260, 200}) {}

  // A focused box of two lines on a window of its own.
  Ref<ITextEdit3> text_edit(IWindow** window) {
    Ref<ITextEdit3> edit;
    EXPECT_HRESULT_SUCCEEDED(host_.create(L"CTextEdit", edit.put()));
    if (!edit) return edit;
    *window = child(root_.get(), 10, 10, 150, 40);
    EXPECT_HRESULT_SUCCEEDED(edit->putref_window(*window));
    edit->put_MultiLine(VARIANT_TRUE);
    BSTR text = SysAllocString(L"ab\ncd");
    EXPECT_HRESULT_SUCCEEDED(edit->put_text(text));
    SysFreeString(text);
    EXPECT_HRESULT_SUCCEEDED((*window)->GrabFocus());
    return edit;
  }

  // A grid of two columns and three text rows, the first selected; *view is the window it
  // draws on, inside the one it was given.
  Ref<IGridBase4> grid(IWindow** view, bool wrapping = false, bool owner_draw = false) {
    Ref<IGridBase4> grid;
    EXPECT_HRESULT_SUCCEEDED(host_.create(L"CGridBase", grid.put()));
    if (!grid) return grid;
    grid->put_Rows(0);
    grid->put_Cols(2);
    const VARIANT_BOOL no = VARIANT_FALSE;
    EXPECT_HRESULT_SUCCEEDED(grid->SetFlags(VARIANT_TRUE, no, no, no, no, wrapping ? VARIANT_TRUE : VARIANT_FALSE, no));
    grid->put_OwnerDraw(owner_draw ? VARIANT_TRUE : VARIANT_FALSE);
    IWindow* tessel = child(root_.get(), 10, 60, 120, 80);
    EXPECT_HRESULT_SUCCEEDED(grid->InitWindow(tessel));
    for (const wchar_t* row : {L"one\ttwo", L"three\tfour five six", L"seven\teight"}) {
      BSTR item = SysAllocString(row);
      EXPECT_HRESULT_SUCCEEDED(grid->AddItem(item, -1));
      SysFreeString(item);
    }
    grid->put_Row(0);
    tessel->get_Children(view);
    windows_of_grids_.emplace_back(*view);
    return grid;
  }

  // A bar of the application's on a window of its own, part way along.
  Ref<IScrollBar> scroll_bar(IWindow** window, ScrollDirectionConstants direction, bool enabled = true) {
    Ref<IScrollBar> bar;
    EXPECT_HRESULT_SUCCEEDED(host_.create(L"CScrollBar", bar.put()));
    if (!bar) return bar;
    bool vertical = direction == KZ_SCROLL_VERTICAL;
    *window = child(root_.get(), 200, 10, vertical ? 13 : 50, vertical ? 120 : 13);
    EXPECT_HRESULT_SUCCEEDED(bar->putref_window(*window));
    bar->put_Direction(direction);
    bar->put_Max(100);
    bar->put_LargeChange(20);
    bar->put_Position(30);
    bar->put_Enabled(enabled ? VARIANT_TRUE : VARIANT_FALSE);
    return bar;
  }

 private:
  std::vector<Ref<IWindow>> windows_of_grids_;  // get_Children gave a reference
};

}  // namespace kztest
