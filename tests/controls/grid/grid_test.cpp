// The grid through the module as a tessel uses it: a frame with real desktop windows,
// the grid inside a child window, and input posted as Win32 messages.
#include <olectl.h>

#include <cstdio>
#include <fstream>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "host/scroll_indicator/scroll_indicator_standin.h"
#include "module/subscription.h"
#include "tests/controls/grid_events.h"
#include "tests/shell/shell_fixture.h"

namespace kztest {
namespace {

BSTR text(const char* s) {
  std::wstring w(s, s + strlen(s));
  return SysAllocString(w.c_str());
}

struct Flavour {
  bool strings = true, multi = false, row_heights = false, col_widths = false, align = false, wrapping = false,
       list_box = false;
};

VARIANT_BOOL b(bool v) { return v ? VARIANT_TRUE : VARIANT_FALSE; }

class Grid : public OneFrameTest {
 protected:
  Grid() : OneFrameTest({40, 40, 240, 200}) {}
  void TearDown() override {
    grid_ = Ref<IGridBase4>();
    ShellTest::TearDown();
  }

  // A grid of cols columns, its window at (10, 10) of w x h inside the frame, with the
  // scroll bars of bars (none unless asked: the sizes below are counted without them).
  void make_grid(short cols, Flavour f = {}, short w = 102, short h = 48, short bars = 0) {
    ASSERT_HRESULT_SUCCEEDED(host_.create(L"CGridBase", grid_.put()));
    ASSERT_HRESULT_SUCCEEDED(grid_->put_Rows(0));
    ASSERT_HRESULT_SUCCEEDED(grid_->put_Cols(cols));
    ASSERT_HRESULT_SUCCEEDED(grid_->SetFlags(b(f.strings), b(f.multi), b(f.row_heights), b(f.col_widths), b(f.align),
                                             b(f.wrapping), b(f.list_box)));
    ASSERT_HRESULT_SUCCEEDED(grid_->put_ScrollBars(bars));
    tessel_ = child(root_.get(), 10, 10, w, h);
    ASSERT_HRESULT_SUCCEEDED(grid_->InitWindow(tessel_));
    flush();
  }
  GridSink* listen_grid(const IID& version = IID_IGridBaseEvents3) {
    grid_sinks_.push_back(std::make_unique<GridSink>(log_, "grid", version));
    DWORD cookie = 0;
    EXPECT_HRESULT_SUCCEEDED(advise(grid_.get(), version, grid_sinks_.back().get(), &cookie));
    return grid_sinks_.back().get();
  }
  void add(const char* item, short index = -1) {
    BSTR t = text(item);
    EXPECT_HRESULT_SUCCEEDED(grid_->AddItem(t, index));
    SysFreeString(t);
  }
  std::string cell(short row, short col) {
    BSTR t = nullptr;
    if (grid_->get_TextMatrix(row, col, &t) != S_OK) return "<none>";
    std::string out(t, t + SysStringLen(t));
    SysFreeString(t);
    return out;
  }
  short row() {
    short r = -9;
    grid_->get_Row(&r);
    return r;
  }
  short col() {
    short c = -9;
    grid_->get_Col(&c);
    return c;
  }
  short top_row() {
    short t = -9;
    grid_->get_TopRow(&t);
    return t;
  }
  // Frame coordinates of a point inside the grid's cells (one-pixel border at 10, 10).
  void click_cell(short x, short y) { click(hwnd_, static_cast<short>(11 + x), static_cast<short>(11 + y)); }
  // Keys go to the focused window: the one the grid draws on.
  void focus_grid() {
    Ref<IWindow> view;
    ASSERT_HRESULT_SUCCEEDED(tessel_->get_Children(view.put()));
    ASSERT_TRUE(view);
    ASSERT_HRESULT_SUCCEEDED(view->GrabFocus());
    flush();
  }
  void key(WPARAM vk) {
    post(hwnd_, WM_KEYDOWN, vk, 1);
    post(hwnd_, WM_KEYUP, vk, 0xC0000001);
  }
  void key_down(WPARAM vk) { post(hwnd_, WM_KEYDOWN, vk, 1); }
  void key_up(WPARAM vk) { post(hwnd_, WM_KEYUP, vk, 0xC0000001); }
  // The grid's window (w x h at 10, 10) painted on an image of its own, so that what other
  // windows on the shared desktop do cannot change it: RGB values, row by row.
  std::vector<unsigned> paint_grid(short w, short h) {
    std::vector<unsigned> pixels;
    Ref<IImage> image;
    Ref<ICanvas> canvas;
    if (FAILED(shell_->CreateImage(static_cast<short>(w + 10), static_cast<short>(h + 10), 24, VARIANT_FALSE, 0xFF0000,
                                   0xFF00, 0xFF, image.put())) ||
        FAILED(image->GetCanvas(canvas.put())) || FAILED(tessel_->Paint(10, 10, w, h, 0, 0, canvas.get()))) {
      return pixels;
    }
    for (short y = 0; y < h; ++y) {
      for (short x = 0; x < w; ++x) {
        long value = 0;  // the window paints at its place in the frame
        canvas->get_Pixel(static_cast<short>(x + 10), static_cast<short>(y + 10), &value);
        pixels.push_back(static_cast<unsigned>(value) & 0xFFFFFF);
      }
    }
    return pixels;
  }
  std::vector<std::string> names() const {
    std::vector<std::string> out;
    for (const Event& e : log_.events()) out.push_back(e.name);
    return out;
  }

  IWindow* tessel_ = nullptr;
  std::vector<std::unique_ptr<GridSink>> grid_sinks_;
  Ref<IGridBase4> grid_;
};

using Names = std::vector<std::string>;

// A click on a cell makes it current; a click on the current cell or outside every row
// changes nothing but still reports the press and the click.
TEST_F(Grid, ClicksSelectCellsAndReportThePress) {
  make_grid(2);
  add("a\tA");
  add("b\tB");
  add("c\tC");
  listen_grid();
  struct Case {
    short x, y;
    short row, col;
    Names events;
  } cases[] = {
      {60, 30, 1, 1, {"SelectCell", "MouseDown", "Click"}},
      {70, 40, 1, 1, {"MouseDown", "Click"}},  // the same cell
      {5, 5, 0, 0, {"SelectCell", "MouseDown", "Click"}},
      {5, 69, 0, 0, {"MouseDown", "Click"}},  // below the last row
  };
  // Three rows do not fit in 46 px: the last click lands below row 2 only once the
  // window is tall enough, so the grid is made taller first.
  ASSERT_HRESULT_SUCCEEDED(tessel_->put_Height(100));
  flush();
  for (const Case& c : cases) {
    log_.clear();
    click_cell(c.x, c.y);
    EXPECT_EQ(row(), c.row) << c.x << "," << c.y;
    EXPECT_EQ(col(), c.col) << c.x << "," << c.y;
    EXPECT_EQ(names(), c.events) << c.x << "," << c.y;
  }
}

// Each version of the events reaches a sink of that version and newer; one sink only.
TEST_F(Grid, EventVersionsAndTheSingleSink) {
  make_grid(1);
  for (const char* t : {"a", "b", "c", "d", "e"}) add(t);
  struct Case {
    const IID* version;
    Names events;
  } cases[] = {
      {&IID_IGridBaseEvents, {"SelectCell", "Click", "KeySelectCell"}},
      {&IID_IGridBaseEvents2, {"SelectCell", "MouseDown", "Click", "KeySelectCell"}},
      {&IID_IGridBaseEvents3, {"SelectCell", "MouseDown", "Click", "KeySelectCell", "TopRowChanged"}},
  };
  for (const Case& c : cases) {
    grid_->put_Row(-1);
    grid_->put_TopRow(0);
    flush();
    GridSink* sink = listen_grid(*c.version);
    GridSink second(log_, "second", IID_IGridBaseEvents3);
    kz::Subscription refused;
    EXPECT_EQ(refused.advise(grid_.get(), IID_IGridBaseEvents3, &second), CONNECT_E_ADVISELIMIT);
    log_.clear();
    click_cell(5, 30);  // row 1
    key(VK_DOWN);       // row 2: the view scrolls by one
    EXPECT_EQ(names(), c.events);
    Ref<IConnectionPointContainer> container;
    ASSERT_HRESULT_SUCCEEDED(grid_->QueryInterface(IID_IConnectionPointContainer, container.put_void()));
    Ref<IConnectionPoint> point;
    ASSERT_HRESULT_SUCCEEDED(container->FindConnectionPoint(*c.version, point.put()));
    Ref<IEnumConnections> connections;
    ASSERT_HRESULT_SUCCEEDED(point->EnumConnections(connections.put()));
    CONNECTDATA data{};
    ASSERT_EQ(connections->Next(1, &data, nullptr), S_OK);
    data.pUnk->Release();
    connections = Ref<IEnumConnections>();
    EXPECT_HRESULT_SUCCEEDED(point->Unadvise(data.dwCookie));
    EXPECT_EQ(sink->references(), 0u);  // the grid let it go
  }
  Ref<IConnectionPointContainer> container;
  ASSERT_HRESULT_SUCCEEDED(grid_->QueryInterface(IID_IConnectionPointContainer, container.put_void()));
  Ref<IConnectionPoint> point;
  EXPECT_EQ(container->FindConnectionPoint(IID_IWindowEvents, point.put()), CONNECT_E_NOCONNECTION);
}

// Keys move the current cell within the table and page the view; Enter is reported.
// A grid whose window was hidden while it had the focus takes the focus again with the next
// press, so the keys reach it.
TEST_F(Grid, AGridHiddenWhileFocusedTakesTheFocusAgainOnThePress) {
  make_grid(1, {}, 102, 80);
  for (int i = 0; i < 3; ++i) add("r");
  click_cell(5, 5);
  ASSERT_EQ(row(), 0);
  ASSERT_HRESULT_SUCCEEDED(tessel_->put_visible(VARIANT_FALSE));
  ASSERT_HRESULT_SUCCEEDED(tessel_->put_visible(VARIANT_TRUE));
  flush();
  click_cell(5, 5);
  key(VK_DOWN);
  EXPECT_EQ(row(), 1);
}

TEST_F(Grid, KeysMoveAndPage) {
  make_grid(3);  // 100 x 46 inside the border: two rows, two columns show
  for (int i = 0; i < 8; ++i) add("r\tx\ty");
  grid_->put_Row(0);
  focus_grid();
  listen_grid();
  struct Case {
    WPARAM key;
    short row, col, top;
    Names events;
  } cases[] = {
      {VK_DOWN, 1, 0, 0, {"KeySelectCell"}},
      {VK_DOWN, 2, 0, 1, {"KeySelectCell", "TopRowChanged"}},
      {VK_RIGHT, 2, 1, 1, {"KeySelectCell"}},
      {VK_RIGHT, 2, 2, 1, {"KeySelectCell", "LeftColChanged"}},  // only two columns show
      {VK_RIGHT, 2, 2, 1, {}},                                   // the last column
      {VK_NEXT, 2, 2, 3, {"TopRowChanged"}},                     // pages the view, not the row
      {VK_END, 7, 2, 6, {"KeySelectCell", "TopRowChanged"}},
      {VK_DOWN, 7, 2, 6, {}},
      {VK_HOME, 0, 2, 0, {"KeySelectCell", "TopRowChanged"}},
      {VK_UP, 0, 2, 0, {}},
      {VK_RETURN, 0, 2, 0, {"KeyCRLF"}},
  };
  for (const Case& c : cases) {
    log_.clear();
    key(c.key);
    EXPECT_EQ(row(), c.row) << "key " << c.key;
    EXPECT_EQ(col(), c.col) << "key " << c.key;
    EXPECT_EQ(top_row(), c.top) << "key " << c.key;
    EXPECT_EQ(names(), c.events) << "key " << c.key;
  }
}

// Extended multi-selection with the real Shift and Ctrl keys and a drag.
TEST_F(Grid, ExtendedSelectionByPointerAndKeys) {
  Flavour f;
  f.multi = f.list_box = true;
  make_grid(1, f, 102, 140);  // six rows show
  for (const char* t : {"a", "b", "c", "d", "e", "f"}) add(t);
  ASSERT_HRESULT_SUCCEEDED(grid_->put_MultiSelect(2));
  auto selected = [&] {
    std::string s;
    for (short r = 0; r < 6; ++r) {
      VARIANT_BOOL v = VARIANT_FALSE;
      grid_->get_SelectedRow(r, &v);
      s += v ? '1' : '0';
    }
    return s;
  };
  click_cell(5, 30);  // b
  EXPECT_EQ(selected(), "010000");
  key_down(VK_SHIFT);
  click_cell(5, 80);  // d
  key_up(VK_SHIFT);
  EXPECT_EQ(selected(), "011100");
  key_down(VK_CONTROL);
  click_cell(5, 120);  // f
  key_up(VK_CONTROL);
  EXPECT_EQ(selected(), "011101");
  short count = 0;
  grid_->get_SelCount(&count);
  EXPECT_EQ(count, 4);
  // A drag from a to c selects the range alone.
  post(hwnd_, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(16, 16));
  post(hwnd_, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(16, 62));
  post(hwnd_, WM_LBUTTONUP, 0, MAKELPARAM(16, 62));
  EXPECT_EQ(selected(), "111000");
  key(VK_DOWN);
  EXPECT_EQ(selected(), "000100");
}

// The grid's own answers to bad input: nothing changes.
TEST_F(Grid, BadInputChangesNothing) {
  Flavour f;
  f.row_heights = f.col_widths = f.align = true;
  make_grid(2, f);
  add("a\tb");
  struct Case {
    const char* what;
    HRESULT (*call)(IGridBase4*);
    HRESULT expected;
  } cases[] = {
      {"Rows -1", [](IGridBase4* g) { return g->put_Rows(-1); }, E_INVALIDARG},
      {"Cols -1", [](IGridBase4* g) { return g->put_Cols(-1); }, E_INVALIDARG},
      {"RowHeight past the end", [](IGridBase4* g) { return g->put_RowHeight(1, 5); }, S_FALSE},
      {"RowHeight negative", [](IGridBase4* g) { return g->put_RowHeight(0, -1); }, E_INVALIDARG},
      {"ColWidth negative", [](IGridBase4* g) { return g->put_ColWidth(0, -3); }, E_INVALIDARG},
      {"ColWidth past the end", [](IGridBase4* g) { return g->put_ColWidth(2, 5); }, S_FALSE},
      {"ColAlignment past the end", [](IGridBase4* g) { return g->put_ColAlignment(5, 1); }, S_FALSE},
      {"ColAlignment value", [](IGridBase4* g) { return g->put_ColAlignment(0, 3); }, E_INVALIDARG},
      {"DefaultRowHeight negative", [](IGridBase4* g) { return g->put_DefaultRowHeight(-1); }, E_INVALIDARG},
      {"Row past the end", [](IGridBase4* g) { return g->put_Row(1); }, S_FALSE},
      {"Col below -1", [](IGridBase4* g) { return g->put_Col(-2); }, S_FALSE},
      {"SelectionType 4", [](IGridBase4* g) { return g->put_SelectionType(4); }, S_FALSE},
      {"MultiSelect 3", [](IGridBase4* g) { return g->put_MultiSelect(3); }, S_FALSE},
      {"GridLines -1", [](IGridBase4* g) { return g->put_GridLines(-1); }, S_FALSE},
      {"ScrollBars 4", [](IGridBase4* g) { return g->put_ScrollBars(4); }, S_FALSE},
      {"borderStyle 2", [](IGridBase4* g) { return g->put_borderStyle(2); }, S_FALSE},
      {"TextMatrix outside",
       [](IGridBase4* g) {
         BSTR t = SysAllocString(L"x");
         HRESULT hr = g->put_TextMatrix(0, 2, t);
         SysFreeString(t);
         return hr;
       },
       S_FALSE},
      {"ItemData outside", [](IGridBase4* g) { return g->put_ItemData(1, 0, 5); }, S_FALSE},
      {"RemoveItem past the end", [](IGridBase4* g) { return g->RemoveItem(1); }, S_FALSE},
      {"Sorted on a grid", [](IGridBase4* g) { return g->put_Sorted(VARIANT_TRUE); }, S_FALSE},
      {"TopRow past the end", [](IGridBase4* g) { return g->put_TopRow(3); }, S_FALSE},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.call(grid_.get()), c.expected) << c.what;
    short rows = 0, cols = 0, h0 = 0, w0 = 0, w1 = 0, align = -1, sel = 0, multi = 0, lines = 0, bars = 0;
    grid_->get_Rows(&rows);
    grid_->get_Cols(&cols);
    grid_->get_RowHeight(0, &h0);
    grid_->get_ColWidth(0, &w0);
    grid_->get_ColWidth(1, &w1);
    grid_->get_ColAlignment(0, &align);
    grid_->get_SelectionType(&sel);
    grid_->get_MultiSelect(&multi);
    grid_->get_GridLines(&lines);
    grid_->get_ScrollBars(&bars);
    EXPECT_EQ(std::vector<short>({rows, cols, h0, w0, w1, align, sel, multi, lines, bars}),
              std::vector<short>({1, 2, 23, 50, 50, 0, 1, 0, 3, 0}))
        << c.what;
    EXPECT_EQ(cell(0, 0), "a") << c.what;
  }
  short new_row = 0;
  grid_->get_NewRow(&new_row);
  EXPECT_EQ(new_row, -1);  // the failed removal says so
  long data = 7;
  EXPECT_EQ(grid_->get_ItemData(4, 0, &data), S_FALSE);
  EXPECT_EQ(data, 0);
  BSTR none = SysAllocString(L"x");
  EXPECT_EQ(grid_->get_TextMatrix(-1, 0, &none), S_FALSE);
  EXPECT_EQ(none, nullptr);
}

// The cells a tessel reaches by script: TAB-split rows, moving current row, item data.
TEST_F(Grid, RowsThroughTheAutomationInterface) {
  make_grid(3);
  add("a\tb");
  add("c\td\te\tf");
  add("x", 0);
  EXPECT_EQ(cell(0, 0) + "|" + cell(1, 1) + "|" + cell(2, 2), "x|b|e\tf");
  ASSERT_HRESULT_SUCCEEDED(grid_->put_Row(1));
  add("above", 0);
  EXPECT_EQ(row(), 2);  // the same row stays current
  ASSERT_HRESULT_SUCCEEDED(grid_->put_ItemData(2, 1, 42));
  ASSERT_HRESULT_SUCCEEDED(grid_->RemoveItem(0));
  long data = 0;
  grid_->get_ItemData(1, 1, &data);
  EXPECT_EQ(data, 42);                             // the value went with its cell
  ASSERT_HRESULT_SUCCEEDED(grid_->RemoveItem(1));  // the current row
  EXPECT_EQ(row(), -1);
  BSTR current = nullptr;
  EXPECT_EQ(grid_->get_text(&current), S_FALSE);
  ASSERT_HRESULT_SUCCEEDED(grid_->Clear());
  short rows = 0;
  grid_->get_Rows(&rows);
  EXPECT_EQ(rows, 2);
  EXPECT_EQ(cell(0, 0), "");
}

// The row count is a 16-bit number: a grid of 32,767 rows takes no more (an overflow, the
// count and the new row as they were), whether its rows were added or put, and one row
// fewer takes one more.
TEST_F(Grid, AGridOf32767RowsRefusesOneMore) {
  for (bool put : {false, true}) {
    SCOPED_TRACE(put ? "rows put" : "rows added");
    Flavour f;
    f.list_box = true;
    make_grid(1, f);
    if (put) {
      ASSERT_HRESULT_SUCCEEDED(grid_->put_Rows(32766));
    } else {
      for (int i = 0; i < 32766; ++i) add("r");
    }
    add("last", 3);
    short rows = 0, new_row = 0;
    grid_->get_Rows(&rows);
    ASSERT_EQ(rows, 32767);
    BSTR t = text("one too many");
    EXPECT_EQ(grid_->AddItem(t, -1), DISP_E_OVERFLOW);
    EXPECT_EQ(grid_->AddItem(t, 0), DISP_E_OVERFLOW);
    SysFreeString(t);
    grid_->get_Rows(&rows);
    EXPECT_EQ(rows, 32767);
    grid_->get_NewRow(&new_row);
    EXPECT_EQ(new_row, 3);
    EXPECT_EQ(cell(3, 0), "last");
    ASSERT_HRESULT_SUCCEEDED(grid_->RemoveItem(0));
    add("again");
    grid_->get_Rows(&rows);
    EXPECT_EQ(rows, 32767);
  }
}

// Owner drawing: exactly one PaintCell per visible cell, none for hidden ones, with the
// cell's place and its selection.
TEST_F(Grid, OwnerDrawnGridPaintsEachVisibleCellOnce) {
  Flavour f;
  f.col_widths = true;
  make_grid(4, f, 102, 60);
  for (int i = 0; i < 6; ++i) add("r\tr\tr\tr");
  ASSERT_HRESULT_SUCCEEDED(grid_->put_ColWidth(0, 30));
  ASSERT_HRESULT_SUCCEEDED(grid_->put_OwnerDraw(VARIANT_TRUE));
  ASSERT_HRESULT_SUCCEEDED(grid_->put_TopRow(1));
  ASSERT_HRESULT_SUCCEEDED(grid_->put_Row(2));  // scrolls nothing: row 2 shows
  ASSERT_HRESULT_SUCCEEDED(grid_->put_Col(1));
  focus_grid();
  GridSink* sink = listen_grid();
  flush();
  sink->painted.clear();
  ASSERT_HRESULT_SUCCEEDED(grid_->Refresh());
  flush();
  // 58 px of rows from row 1: rows 1, 2 and part of 3; 100 px of columns: 30, 50, part of 2.
  std::set<std::pair<long, long>> expected;
  for (long r = 1; r <= 3; ++r) {
    for (long c = 0; c <= 2; ++c) expected.insert({r, c});
  }
  std::multiset<std::pair<long, long>> seen;
  for (const std::vector<long>& p : sink->painted) seen.insert({p[0], p[1]});
  EXPECT_EQ(seen.size(), expected.size());
  using Cells = std::set<std::pair<long, long>>;
  EXPECT_EQ(Cells(seen.begin(), seen.end()), expected);
  for (const std::vector<long>& p : sink->painted) {
    long left = p[1] == 0 ? 1 : p[1] == 1 ? 31 : 81;
    EXPECT_EQ(p[2], left) << p[0] << "," << p[1];
    EXPECT_EQ(p[3], 1 + (p[0] - 1) * 23) << p[0] << "," << p[1];
    EXPECT_EQ(p[4], p[1] == 0 ? 30 : 50) << p[0] << "," << p[1];
    EXPECT_EQ(p[6], p[0] == 2 && p[1] == 1) << p[0] << "," << p[1];
  }
  // A new current cell repaints the old and the new cell only.
  sink->painted.clear();
  key(VK_LEFT);
  std::set<std::pair<long, long>> repainted;
  for (const std::vector<long>& p : sink->painted) repainted.insert({p[0], p[1]});
  EXPECT_EQ(repainted, (std::set<std::pair<long, long>>{{2, 0}, {2, 1}}));
}

// A list box of 10,000 sorted rows: scrolled by keys to its end and back, sorted again
// after unsorted additions, and the current item followed.
TEST_F(Grid, TenThousandRowListBoxScrolledAndSorted) {
  Flavour f;
  f.list_box = true;
  make_grid(1, f, 102, 232);  // ten rows show
  ASSERT_HRESULT_SUCCEEDED(grid_->put_Sorted(VARIANT_TRUE));
  char item[16];
  for (int i = 0; i < 10000; ++i) {
    snprintf(item, sizeof item, "%05d", (i * 7919) % 10000);  // every number once, out of order
    add(item, 0);
  }
  short rows = 0;
  grid_->get_Rows(&rows);
  ASSERT_EQ(rows, 10000);
  EXPECT_EQ(cell(0, 0) + " " + cell(4321, 0) + " " + cell(9999, 0), "00000 04321 09999");
  short new_row = 0;
  grid_->get_NewRow(&new_row);
  EXPECT_EQ(new_row, 2081);  // the last item, 9999 x 7919 mod 10000, at its sorted place
  GridSink* sink = listen_grid();
  grid_->put_Row(0);
  focus_grid();
  log_.clear();
  key(VK_END);
  EXPECT_EQ(row(), 9999);
  EXPECT_EQ(top_row(), 9990);
  VARIANT_BOOL shown = VARIANT_FALSE;
  grid_->get_RowIsVisible(9999, &shown);
  EXPECT_TRUE(shown);
  key(VK_PRIOR);
  EXPECT_EQ(top_row(), 9980);
  EXPECT_EQ(sink->references(), 1u);
  EXPECT_EQ(log_.count("TopRowChanged"), 2u);
  // Unsorted, then sorted again: the current item stays current.
  ASSERT_HRESULT_SUCCEEDED(grid_->put_Sorted(VARIANT_FALSE));
  add("zzz", 0);
  add("!first", 5000);
  EXPECT_EQ(cell(0, 0), "zzz");
  ASSERT_HRESULT_SUCCEEDED(grid_->put_Row(1));
  ASSERT_HRESULT_SUCCEEDED(grid_->put_Sorted(VARIANT_TRUE));
  EXPECT_EQ(cell(0, 0), "!first");
  EXPECT_EQ(cell(10001, 0), "zzz");
  EXPECT_EQ(row(), 1);  // "00000" was row 1 and is row 1 again
  EXPECT_EQ(cell(row(), 0), "00000");
}

// Word-wrapped cells: the text takes several lines inside its cell, from the top; without
// the flag it stays on one line, centred in the row.
TEST_F(Grid, WrappedCellsBreakIntoLines) {
  struct Case {
    bool wrapping;
    bool several_lines;
  } cases[] = {{true, true}, {false, false}};
  for (const Case& c : cases) {
    Flavour f;
    f.wrapping = c.wrapping;
    grid_ = Ref<IGridBase4>();
    make_grid(1, f, 62, 62);
    ASSERT_HRESULT_SUCCEEDED(grid_->put_DefaultRowHeight(60));
    ASSERT_HRESULT_SUCCEEDED(grid_->put_GridLines(0));
    add("alpha beta gamma delta");
    grid_->put_Row(-1);
    flush();
    std::vector<unsigned> pixels = paint_grid(62, 62);
    ASSERT_EQ(pixels.size(), 62u * 62u);
    int first = -1, last = -1;
    for (short y = 2; y < 60; ++y) {  // inside the border
      for (short x = 2; x < 60; ++x) {
        if (pixels[y * 62 + x] != 0xFFFFFF) {
          if (first < 0) first = y;
          last = y;
          break;
        }
      }
    }
    ASSERT_GE(first, 0) << "wrapping " << c.wrapping;
    EXPECT_EQ(last - first > 16, c.several_lines) << "ink from " << first << " to " << last;
    EXPECT_EQ(first < 6, c.wrapping) << "ink from " << first << " to " << last;
  }
}

// Grid lines per setting, every pixel of the cells compared: 1 draws the bottom edge of
// every cell, 2 the right edge, 3 both, 0 none; each line runs the whole row or column.
TEST_F(Grid, GridLinesFollowTheSetting) {
  constexpr unsigned kLine = 0xC0C0C0, kBack = 0xFFFFFF;
  make_grid(2);  // two columns of 50 and two rows of 23 fill the 100 x 46 inside the border
  add("");
  add("");
  ASSERT_HRESULT_SUCCEEDED(grid_->put_Row(-1));
  struct Case {
    short lines;
    bool horizontal, vertical;
  } cases[] = {{0, false, false}, {1, true, false}, {2, false, true}, {3, true, true}};
  for (const Case& c : cases) {
    ASSERT_HRESULT_SUCCEEDED(grid_->put_GridLines(c.lines));
    flush();
    std::vector<unsigned> pixels = paint_grid(102, 48);
    ASSERT_EQ(pixels.size(), 102u * 48u);
    int differing = 0, first_x = -1, first_y = -1;
    for (int y = 1; y <= 46; ++y) {
      for (int x = 1; x <= 100; ++x) {
        bool on = (c.horizontal && (y == 23 || y == 46)) || (c.vertical && (x == 50 || x == 100));
        if (pixels[y * 102 + x] == (on ? kLine : kBack)) continue;
        if (differing++ == 0) first_x = x, first_y = y;
      }
    }
    EXPECT_EQ(differing, 0) << "GridLines " << c.lines << ": first at (" << first_x << ", " << first_y << ")";
  }
}

// A grid made without the string array keeps rows and columns but no cells: texts and item
// data answer S_FALSE and change nothing, rows come and go with the current row following,
// the pointer still selects, nothing is written in the cells, and an owner-drawn one is asked
// for each visible cell.
TEST_F(Grid, WithoutTheStringArrayRowsWorkButCellsHoldNothing) {
  Flavour f;
  f.strings = false;
  make_grid(2, f, 102, 94);
  add("a\tb");
  add("c");
  short rows = 0, new_row = -9;
  grid_->get_Rows(&rows);
  grid_->get_NewRow(&new_row);
  EXPECT_EQ(rows, 2);
  EXPECT_EQ(new_row, 1);

  BSTR got = SysAllocString(L"untouched");
  EXPECT_EQ(grid_->get_TextMatrix(0, 0, &got), S_FALSE);
  EXPECT_EQ(got, nullptr);
  BSTR value = text("x");
  EXPECT_EQ(grid_->put_TextMatrix(0, 0, value), S_FALSE);
  SysFreeString(value);
  long data = 7;
  EXPECT_EQ(grid_->get_ItemData(0, 0, &data), S_FALSE);
  EXPECT_EQ(data, 0);
  EXPECT_EQ(grid_->put_ItemData(0, 0, 5), S_FALSE);
  EXPECT_EQ(cell(0, 0), "<none>");

  listen_grid();
  click_cell(60, 30);  // row 1, column 1
  EXPECT_EQ(row(), 1);
  EXPECT_EQ(col(), 1);
  EXPECT_EQ(log_.count("SelectCell"), 1u);
  EXPECT_EQ(grid_->get_text(&got), S_FALSE);
  add("d", 0);  // above the current row
  EXPECT_EQ(row(), 2);
  ASSERT_HRESULT_SUCCEEDED(grid_->RemoveItem(2));
  EXPECT_EQ(row(), -1);
  grid_->get_Rows(&rows);
  EXPECT_EQ(rows, 2);
  EXPECT_HRESULT_SUCCEEDED(grid_->Clear());

  // Only the back colour and the lines inside the border: no text.
  ASSERT_HRESULT_SUCCEEDED(grid_->put_Row(0));
  ASSERT_HRESULT_SUCCEEDED(grid_->put_Row(-1));
  flush();
  std::vector<unsigned> pixels = paint_grid(102, 94);
  ASSERT_EQ(pixels.size(), 102u * 94u);
  int ink = 0;
  for (int y = 1; y < 93; ++y) {
    for (int x = 1; x < 101; ++x) ink += pixels[y * 102 + x] != 0xFFFFFF && pixels[y * 102 + x] != 0xC0C0C0;
  }
  EXPECT_EQ(ink, 0);

  GridSink* sink = grid_sinks_.back().get();
  ASSERT_HRESULT_SUCCEEDED(grid_->put_OwnerDraw(VARIANT_TRUE));
  flush();
  sink->painted.clear();
  ASSERT_HRESULT_SUCCEEDED(grid_->Refresh());
  flush();
  std::multiset<std::pair<long, long>> seen;
  for (const std::vector<long>& p : sink->painted) seen.insert({p[0], p[1]});
  EXPECT_EQ(seen, (std::multiset<std::pair<long, long>>{{0, 0}, {0, 1}, {1, 0}, {1, 1}}));
}

// The drawing window's own bars, in rows and columns, moved by real presses on them and
// following the keys.
class GridScrollBars : public Grid {
 protected:
  Ref<IScrollBar> bar(bool vertical) {
    Ref<IWindow> view;
    EXPECT_HRESULT_SUCCEEDED(tessel_->get_Children(view.put()));
    Ref<IScrollBar> found;
    if (view) (vertical ? view->get_VerticalScrollBar(found.put()) : view->get_HorizontalScrollBar(found.put()));
    Ref<IScrollBar> out;
    if (found) found->QueryInterface(IID_IScrollBar, out.put_void());
    return out;
  }
  std::vector<short> numbers(bool vertical) {
    Ref<IScrollBar> b = bar(vertical);
    if (!b) return {};
    short min = -1, max = -1, small = -1, large = -1, position = -1;
    b->get_Min(&min);
    b->get_Max(&max);
    b->get_SmallChange(&small);
    b->get_LargeChange(&large);
    b->get_Position(&position);
    return {min, max, small, large, position};
  }
  bool needed(short direction) {
    VARIANT_BOOL v = VARIANT_FALSE;
    EXPECT_HRESULT_SUCCEEDED(grid_->GetScrollNeeded(direction, &v));
    return v != VARIANT_FALSE;
  }
};

TEST_F(GridScrollBars, BarsShowWhenTheTableDoesNotFit) {
  make_grid(1, {}, 102, 94, 3);  // four rows of 23 inside the border
  struct Case {
    int rows;
    short cols;
    short bars;
    bool vertical, horizontal;
  } cases[] = {
      {4, 1, 3, false, false}, {10, 1, 3, true, false}, {10, 1, 1, false, false},  // only a horizontal bar is allowed
      {4, 3, 3, true, true},    // the horizontal bar takes height: four rows no longer fit
      {4, 3, 2, false, false},  // three columns fit beside no bar... only the vertical is allowed
      {0, 3, 3, false, true},
  };
  for (const Case& c : cases) {
    grid_->put_Rows(0);
    grid_->put_Cols(c.cols);
    grid_->put_ScrollBars(c.bars);
    for (int i = 0; i < c.rows; ++i) add("r");
    flush();
    EXPECT_EQ(needed(1), c.vertical) << c.rows << " x " << c.cols << " bars " << c.bars;
    EXPECT_EQ(needed(0), c.horizontal) << c.rows << " x " << c.cols << " bars " << c.bars;
    EXPECT_EQ(bool(bar(true)), c.vertical) << c.rows << " x " << c.cols << " bars " << c.bars;
  }
  EXPECT_EQ(grid_->GetScrollNeeded(2, nullptr), E_POINTER);
  VARIANT_BOOL v;
  EXPECT_EQ(grid_->GetScrollNeeded(2, &v), E_INVALIDARG);
}

TEST_F(GridScrollBars, PressesOnTheBarScrollTheRows) {
  make_grid(1, {}, 102, 94, 3);
  for (int i = 0; i < 10; ++i) add("r");
  flush();
  short thickness = 0;
  ASSERT_TRUE(bar(true));
  bar(true)->get_PreferredWidth(&thickness);
  // 10 rows, 4 of 23 px show: the last first row is 6; 10 x 92 / 230 rows to a page.
  EXPECT_EQ(numbers(true), (std::vector<short>{0, 6, 1, 4, 0}));
  listen_grid();
  short bar_x = static_cast<short>(10 + 102 - thickness / 2 - 1);
  struct Case {
    short y;  // in the frame
    short top;
    size_t changes;
  } cases[] = {
      {101, 1, 1},              // the lower arrow
      {101, 2, 1}, {15, 1, 1},  // the upper arrow
      {80, 5, 1},               // the shaft below the thumb (arrows are 20 px long): one page
      {80, 6, 1},               // at most the last first row
      {80, 6, 0},               // now the thumb is there
  };
  for (const Case& c : cases) {
    log_.clear();
    click(hwnd_, bar_x, c.y);
    EXPECT_EQ(top_row(), c.top) << "press at " << c.y;
    EXPECT_EQ(log_.count("TopRowChanged"), c.changes) << "press at " << c.y;
    EXPECT_EQ(numbers(true).back(), c.top) << "press at " << c.y;
  }
  // Keys move the bar with the view.
  grid_->put_Row(6);
  focus_grid();
  key(VK_HOME);
  EXPECT_EQ(numbers(true).back(), 0);
  ASSERT_HRESULT_SUCCEEDED(grid_->put_TopRow(3));
  EXPECT_EQ(numbers(true).back(), 3);
  // The tessel may pass a press on the bar's place on to it.
  log_.clear();
  ASSERT_HRESULT_SUCCEEDED(grid_->ScrollBarPtrDown(1, static_cast<short>(thickness / 2), 88));
  post(hwnd_, WM_LBUTTONUP, 0, MAKELPARAM(bar_x, 98));
  EXPECT_EQ(top_row(), 4);
  EXPECT_EQ(log_.count("TopRowChanged"), 1u);
  EXPECT_EQ(grid_->ScrollBarPtrDown(0, 1, 1), S_FALSE);  // no horizontal bar
}

TEST_F(GridScrollBars, TheHorizontalBarCountsColumns) {
  make_grid(5, {}, 102, 94, 3);
  add("a\tb\tc\td\te");
  flush();
  ASSERT_TRUE(bar(false));
  // 100 px show two columns of 50: the last first column is 3; 5 x 100 / 250 a page.
  EXPECT_EQ(numbers(false), (std::vector<short>{0, 3, 1, 2, 0}));
  listen_grid();
  ASSERT_HRESULT_SUCCEEDED(bar(false)->put_Position(2));  // as a drag does
  short left = 0;
  grid_->get_LeftCol(&left);
  EXPECT_EQ(left, 2);
  EXPECT_EQ(log_.count("LeftColChanged"), 1u);
  VARIANT_BOOL shown = VARIANT_TRUE;
  grid_->get_ColIsVisible(1, &shown);
  EXPECT_FALSE(shown);
}

// The rendered grid against a reference picture made once and checked by eye. Set
// KZ_WRITE_GRID_REFERENCE to a file name to write a new one.
TEST_F(Grid, RenderedGridMatchesTheReference) {
  Flavour f;
  f.col_widths = f.align = true;
  make_grid(3, f, 132, 71);
  grid_->put_ColWidth(0, 30);
  grid_->put_ColAlignment(1, 1);  // right
  grid_->put_ColAlignment(2, 2);  // centred
  add("1\tApple\tred");
  add("2\tFig\tgreen");
  add("3\tPlum\tblue");
  grid_->put_SelectionType(2);
  grid_->put_Row(1);
  flush();
  std::vector<unsigned> pixels = paint_grid(132, 71);
  ASSERT_EQ(pixels.size(), 132u * 71u);
  const char* source = getenv("KZ_SOURCE_DIR");
  ASSERT_NE(source, nullptr);
  std::string reference_path = std::string("Z:") + source + "/tests/controls/grid/rendered_grid.txt";
  auto hex = [](unsigned v) {
    char s[8];
    snprintf(s, sizeof s, "%06X", v);
    return std::string(s);
  };
  if (const char* out = getenv("KZ_WRITE_GRID_REFERENCE")) {
    std::ofstream file(out);
    file << "132 71\n";
    for (size_t i = 0; i < pixels.size(); ++i) file << hex(pixels[i]) << ((i + 1) % 132 ? " " : "\n");
    return;
  }
  std::ifstream file(reference_path);
  ASSERT_TRUE(file) << reference_path;
  int w = 0, h = 0;
  file >> w >> h;
  ASSERT_EQ(w * h, static_cast<int>(pixels.size()));
  int differing = 0, first = -1;
  for (size_t i = 0; i < pixels.size(); ++i) {
    std::string expected;
    file >> expected;
    if (expected != hex(pixels[i])) {
      ++differing;
      if (first < 0) first = static_cast<int>(i);
    }
  }
  EXPECT_EQ(differing, 0) << "first at x " << first % 132 << " y " << first / 132;
}

// A gap: the grid leaves the shared scroll indicator of appearance 3 alone, where the text
// edit takes it over while it has the focus. This fails once the grid drives it.
TEST_F(Grid, GapAFocusedGridOfTheSharedIndicatorLookLeavesTheIndicatorAlone) {
  kzhost::IndicatorRegistration registration;
  ASSERT_HRESULT_SUCCEEDED(registration.status());
  kzhost::IndicatorState& state = kzhost::indicator_state();
  state = {0, 3, 7, 5, 9};
  make_grid(1);
  ASSERT_HRESULT_SUCCEEDED(grid_->put_Appearance(3));
  for (const char* item : {"a", "b", "c", "d", "e", "f", "g", "h"}) add(item);
  focus_grid();
  key(VK_DOWN);
  EXPECT_EQ(state.shown, 0);
  EXPECT_EQ(state.mode, 9);
  EXPECT_EQ(state.position, 5);
}

}  // namespace
}  // namespace kztest
