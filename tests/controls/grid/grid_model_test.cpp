// The grid's table without a window: store, sorting, sizes, hit testing, selection
// and keys, on small tables whose every row is named by its text.
#include "controls/grid/grid_model.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using kz::grid::Axis;
using kz::grid::GridModel;
using kz::grid::MultiSelect;
using kz::grid::SelectionType;
using kz::grid::Text;
namespace key = kz::grid;

// Each char becomes one code unit with no decoding, so this suits ASCII only. The length stops at
// the first zero char, which is why texts holding zero units are built with Text and an explicit
// count.
Text u(const char* s) { return Text(s, s + std::char_traits<char>::length(s)); }
// Cuts each unit down to a char, so it is only right for text that came from ASCII. Tests with
// larger units compare Text values directly.
std::string narrow(const Text& t) { return std::string(t.begin(), t.end()); }

// A list box or grid of `cols` columns and no rows, 100 x 46 px (two rows of 23).
GridModel make(int cols, bool list_box = false, bool multi = false, bool row_heights = false) {
  GridModel m;
  GridModel::Flavour f;
  f.list_box = list_box;
  f.multi = multi;
  f.row_heights = row_heights;
  m.apply_flavour(f);
  m.set_rows(0);
  m.set_cols(cols);
  // Later numbers count on this size: with columns of 50 px and rows of 23 px, exactly two of each
  // show whole. Tests that need three rows set view_height again.
  m.view_width = 100;
  m.view_height = 46;
  return m;
}

// Joins the column's cells with commas. An empty cell leaves nothing between its commas, so a
// trailing comma means that the last row is empty in this column.
std::string column(const GridModel& m, int c) {
  std::string out;
  for (int r = 0; r < m.rows(); ++r) out += (r ? "," : "") + narrow(m.store().cell(r, c).text);
  return out;
}

// One digit per row, read from row_selected rather than from is_selected, which also takes the
// column and the enabled state into account.
std::string selected_rows(const GridModel& m) {
  std::string out;
  for (int r = 0; r < m.rows(); ++r) out += m.row_selected(r) ? '1' : '0';
  return out;
}

// Only the first cols - 1 tabs split: "a\tb\tc\td" in three columns keeps "c\td" as its last
// field, and in one column no tab splits at all. Missing fields are not padded, so "a" in three
// columns gives one field, while an empty item still gives one empty field.
TEST(GridFields, TabsFillColumnsFromTheLeftAndTheLastTakesTheRest) {
  struct Case {
    const char* item;
    int cols;
    std::vector<std::string> fields;
  } cases[] = {
      {"a", 3, {"a"}},           {"a\tb", 3, {"a", "b"}}, {"a\tb\tc\td", 3, {"a", "b", "c\td"}},
      {"\t\t", 3, {"", "", ""}}, {"a\tb", 1, {"a\tb"}},   {"", 2, {""}},
  };
  for (const Case& c : cases) {
    std::vector<Text> got = kz::grid::split_fields(u(c.item), c.cols);
    std::vector<std::string> fields;
    for (const Text& t : got) fields.push_back(narrow(t));
    EXPECT_EQ(fields, c.fields) << c.item << " in " << c.cols;
  }
  EXPECT_TRUE(kz::grid::split_fields(u("a"), 0).empty());
}

TEST(GridStore, AddItemPlacesRowsAndMovesTheCurrentRow) {
  GridModel m = make(2);
  EXPECT_EQ(m.add_item(u("b\tB"), -1), 0);
  EXPECT_EQ(m.add_item(u("c"), 7), 1);  // past the end appends
  EXPECT_EQ(m.add_item(u("a\tA\textra"), 0), 0);
  EXPECT_EQ(column(m, 0), "a,b,c");
  // The row "c" was added with one field, so its second cell is empty. The row "a" had one tab too
  // many, and the surplus stayed in its last cell.
  EXPECT_EQ(column(m, 1), "A\textra,B,");
  EXPECT_EQ(m.new_row, 0);
  // A row added above the current one keeps the same row current.
  ASSERT_TRUE(m.put_row(1).handled);
  // The table becomes x, a, b, c: "b" moves from row 1 to row 2, and both row and anchor must move
  // with it. An anchor left at 1 would make a later range start from "a".
  m.add_item(u("x"), 0);
  EXPECT_EQ(m.row, 2);
  EXPECT_EQ(m.anchor, 2);
  EXPECT_EQ(narrow(m.store().cell(m.row, 0).text), "b");
  m.add_item(u("y"), 3);  // below: no move
  EXPECT_EQ(m.row, 2);
}

TEST(GridStore, AddItemWithoutColumnsAddsNothing) {
  GridModel m = make(0);
  // Set to a value that no call here produces, so that the -1 below proves the failed add wrote
  // new_row.
  m.new_row = 5;
  EXPECT_EQ(m.add_item(u("a"), -1), -1);
  EXPECT_EQ(m.rows(), 0);
  EXPECT_EQ(m.new_row, -1);
}

TEST(GridStore, RemoveItemCases) {
  struct Case {
    const char* name;
    int current;
    int index;
    bool removed;
    std::string left;
    // Removing the current row leaves none current (-1). Removing a row above it shifts it down by
    // one, so 2 becomes 1, and removing one below leaves it alone.
    int row_after;
  } cases[] = {
      {"current row", 1, 1, true, "a,c", -1},    {"above current", 2, 0, true, "b,c", 1},
      {"below current", 0, 2, true, "a,b", 0},   {"negative removes the last", 0, -1, true, "a,b", 0},
      {"past the end", 1, 3, false, "a,b,c", 1},
  };
  for (const Case& c : cases) {
    GridModel m = make(1);
    for (const char* t : {"a", "b", "c"}) m.add_item(u(t), -1);
    m.put_row(c.current);
    EXPECT_EQ(m.remove_item(c.index), c.removed) << c.name;
    EXPECT_EQ(column(m, 0), c.left) << c.name;
    EXPECT_EQ(m.row, c.row_after) << c.name;
    // After a removal new_row holds the index of the row that went, with a negative index resolved
    // first: -1 on three rows reports 2. A refused removal writes -1 over the 2 left by the last
    // add.
    EXPECT_EQ(m.new_row, c.removed ? (c.index < 0 ? 2 : c.index) : -1) << c.name;
  }
  GridModel empty = make(1);
  EXPECT_FALSE(empty.remove_item(0));
}

TEST(GridStore, SortedListBoxIgnoresTheIndexAndKeepsEqualItemsInOrder) {
  GridModel m = make(1, true);
  ASSERT_TRUE(m.set_sorted(true));
  for (const char* t : {"pear", "apple", "fig", "apple", "Zed", ""}) m.add_item(u(t), 0);
  EXPECT_EQ(column(m, 0), ",Zed,apple,apple,fig,pear");  // ordinal: upper case first
  m.store().set_data(2, 0, 1);
  m.store().set_data(3, 0, 2);
  // A new item goes after its equals: the two "apple" rows are at 2 and 3, so the third lands at 4
  // and pushes "fig" to 5.
  EXPECT_EQ(m.add_item(u("apple"), 0), 4);
  EXPECT_EQ(m.new_row, 4);
}

// A sorted insert compares rows by a number made of their first eight code units before it
// compares texts: texts alike that far, prefixes of each other and zero units still sort by
// the whole text, and a first-column text changed later moves where new rows go.
TEST(GridStore, SortedPlacesFollowWholeTextsAndChangedFirstColumns) {
  struct Case {
    const char* what;
    std::vector<Text> added;
    // In the first case "customer" fills the eight units, so the tails decide. They compare as
    // text and not as numbers: " 100" comes before " 2" because '1' is less than '2'.
    std::vector<Text> sorted;
  } cases[] = {
      {"alike in the first eight units",
       {u("customer 20"), u("customer 1"), u("customer 100"), u("customer 2")},
       {u("customer 1"), u("customer 100"), u("customer 2"), u("customer 20")}},
      {"prefixes of each other",
       {u("abcd"), u("ab"), u("abcdefghij"), u("a"), u("")},
       {u(""), u("a"), u("ab"), u("abcd"), u("abcdefghij")}},
      {"zero units",
       {Text(u"a\0b", 3), Text(u"a", 1), Text(u"a\0", 2), Text(u"\0", 1)},
       {Text(u"\0", 1), Text(u"a", 1), Text(u"a\0", 2), Text(u"a\0b", 3)}},
      {"units above 0x7FFF",
       {u("b"), Text(u"\xFFFF"), Text(u"\x8000z"), u("a")},
       {u("a"), u("b"), Text(u"\x8000z"), Text(u"\xFFFF")}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    GridModel m = make(1, true);
    m.set_sorted(true);
    for (const Text& t : c.added) m.add_item(t, -1);
    std::vector<Text> got;
    for (int r = 0; r < m.rows(); ++r) got.push_back(m.store().cell(r, 0).text);
    // Compared as Text, since narrow would cut 0x8000 down to a zero char and hide a wrong order
    // among the large units.
    EXPECT_EQ(got, c.sorted);
  }
  GridModel m = make(2, true);
  m.set_sorted(true);
  for (const char* t : {"b", "d", "f"}) m.add_item(u(t), -1);
  // Writing to the store does not sort again, so the row stays at 2 with its new text. An insert
  // that still went by the old "f" would put "e" at 2 instead of 3.
  m.store().set_text(2, 0, u("c"));  // b, d, c: "e" sorts after the last row, "f" before it
  EXPECT_EQ(m.add_item(u("e"), -1), 3);
  EXPECT_EQ(column(m, 0), "b,d,c,e");
}

TEST(GridStore, SortingKeepsTheCurrentItemAndOnlyListBoxesSort) {
  // The last argument turns on separate row heights, without which row 0 could not be given a
  // height of its own below.
  GridModel m = make(1, true, false, true);
  for (const char* t : {"c", "a", "b"}) m.add_item(u(t), -1);
  m.row_axis().set_size(0, 40);  // "c" is tall
  // Makes "c" current while it is still row 0. Sorting moves it to row 2, and the current row has
  // to follow the item rather than stay at its index.
  m.put_row(0);
  ASSERT_TRUE(m.set_sorted(true));
  EXPECT_EQ(column(m, 0), "a,b,c");
  EXPECT_EQ(m.row, 2);
  EXPECT_EQ(m.row_axis().size(2), 40);  // the height went with its row
  GridModel grid = make(2);
  EXPECT_FALSE(grid.set_sorted(true));
}

TEST(GridStore, ClearKeepsTheSizes) {
  GridModel m = make(2);
  m.add_item(u("a\tb"), -1);
  m.store().set_data(0, 1, 9);
  // The sizes kept are the counts of rows and columns. The cells stay in place but lose both their
  // text and their item data.
  m.clear();
  EXPECT_EQ(m.rows(), 1);
  EXPECT_EQ(m.store().cell(0, 0).text, Text());
  EXPECT_EQ(m.store().cell(0, 1).data, 0);
}

TEST(GridStore, RowsAndColsChangesKeepWhatFits) {
  GridModel m = make(2);
  m.add_item(u("a\tb"), -1);
  m.add_item(u("c\td"), -1);
  m.put_row(1);
  // A cell keeps its row and column when columns are added, so "d" is still at (1, 1) and does not
  // slide into the new third column.
  EXPECT_TRUE(m.set_cols(3));
  EXPECT_EQ(narrow(m.store().cell(1, 1).text), "d");
  // The current row 1 is cut off, so no row is current afterwards. The negative counts below are
  // refused without changing the table.
  EXPECT_TRUE(m.set_rows(1));
  EXPECT_EQ(m.row, -1);
  EXPECT_FALSE(m.set_rows(-1));
  EXPECT_FALSE(m.set_cols(-2));
  EXPECT_EQ(m.rows(), 1);
}

TEST(GridAxis, UniformAndPerItemAgree) {
  Axis uniform, per;
  uniform.reset(5, 10, false);
  per.reset(5, 10, true);
  // The same expectations run on an axis with one shared size and on one with a size per item,
  // since callers must not notice which kind they hold.
  for (const Axis* a : {&uniform, &per}) {
    EXPECT_EQ(a->position(3), 30);
    // Signed distance between the starts of two items: 10 - 40 = -30 when going back from item 4
    // to item 1.
    EXPECT_EQ(a->distance(4, 1), -30);
    EXPECT_EQ(a->item_at(1, 0), 1);
    // The offset counts from the start of the given first item, not from the start of the axis: 19
    // px from item 1 is 29 px overall, inside item 2. Four items of 10 remain from there, so
    // offset 40 is already past the end.
    EXPECT_EQ(a->item_at(1, 19), 2);
    EXPECT_EQ(a->item_at(1, 40), -1);
    EXPECT_EQ(a->item_at(0, -1), -1);
    EXPECT_EQ(a->last_first(25), 3);  // rows 3 and 4 fit in 25
    EXPECT_EQ(a->last_first(100), 0);
    EXPECT_EQ(a->last_first(5), 4);  // even a row that does not fit can be first
    EXPECT_EQ(a->fitting(0, 25), 2);
    // At least one item counts as fitting even when it is larger than the space, so paging by this
    // number still moves.
    EXPECT_EQ(a->fitting(0, 5), 1);
    // Counts partly visible items too: 25 px cover items 0 and 1 and half of item 2. From item 3
    // only two items are left, however much space there is.
    EXPECT_EQ(a->showing(0, 25), 3);
    EXPECT_EQ(a->showing(3, 100), 2);
  }
}

TEST(GridAxis, PerItemSizes) {
  Axis a;
  a.reset(4, 10, true);
  a.set_size(1, 30);
  a.set_size(3, 0);
  // The sizes are now 10, 30, 10, 0, so item 2 starts at 40 and the total is 50.
  EXPECT_EQ(a.position(2), 40);
  EXPECT_EQ(a.item_at(0, 39), 1);
  EXPECT_EQ(a.item_at(0, 49), 2);
  EXPECT_EQ(a.item_at(0, 50), -1);  // the empty last row takes no point
  // Counted back from the end, item 3 takes 0 px and item 2 takes 10, which fills the space
  // exactly. Item 1 no longer fits.
  EXPECT_EQ(a.last_first(10), 2);
  a.insert(0, 5);
  // The insert made the sizes 5, 10, 30, 10, 0, so index 2 now names the item of 30 px.
  a.remove(2);
  EXPECT_EQ(a.total(), 25);  // 5, 10, 10, 0
}

TEST(GridLayout, HitTestStartsAtTheFirstVisibleCell) {
  GridModel m = make(3);
  for (int i = 0; i < 10; ++i) m.add_item(u("r"), -1);
  struct Case {
    int top, left;
    short x, y;
    bool hit;
    int row, col;
  } cases[] = {
      {0, 0, 0, 0, true, 0, 0},   {0, 0, 49, 22, true, 0, 0}, {0, 0, 50, 23, true, 1, 1}, {3, 1, 10, 30, true, 4, 1},
      {0, 0, -1, 5, false, 0, 0}, {0, 0, 5, -1, false, 0, 0}, {0, 2, 60, 5, false, 0, 0},  // right of the last column
      {8, 0, 5, 46, false, 0, 0},                                                          // below the last row
  };
  for (const Case& c : cases) {
    // Written directly, without scroll_rows_to, so the hit test has to work from top and left
    // themselves. From (3, 1), y 30 is in the second row shown, which is row 4.
    m.top = c.top;
    m.left = c.left;
    int r = -5, col = -5;
    EXPECT_EQ(m.hit(c.x, c.y, &r, &col), c.hit) << c.x << "," << c.y << " from " << c.top;
    // The outputs are checked only on a hit. A miss is known by its return value, and this test
    // promises nothing about row and column then.
    if (c.hit) {
      EXPECT_EQ(r, c.row);
      EXPECT_EQ(col, c.col);
    }
  }
}

TEST(GridLayout, ScrollBarNumbers) {
  struct Case {
    int rows;
    int16_t height;
    bool needed;
    // max is the last row that can be first, and large is rows x height / total height: 10 x 100 /
    // 230 gives 4. An empty table has no height to divide by and still reports a page of 1. Two
    // rows in 46 px fit exactly and need no bar.
    int max, large;
  } cases[] = {
      {2, 46, false, 0, 2},
      {10, 46, true, 8, 2},   // 10 x 46 / 230
      {10, 100, true, 6, 4},  // 4 whole rows show
      {0, 46, false, 0, 1},
  };
  for (const Case& c : cases) {
    GridModel m = make(1);
    for (int i = 0; i < c.rows; ++i) m.add_item(u("r"), -1);
    m.view_height = c.height;
    GridModel::BarRange bar = m.row_bar();
    EXPECT_EQ(bar.needed, c.needed) << c.rows << " in " << c.height;
    EXPECT_EQ(bar.max, c.max) << c.rows << " in " << c.height;
    EXPECT_EQ(bar.large, c.large) << c.rows << " in " << c.height;
  }
}

TEST(GridLayout, AddingAboveTheTopKeepsTheViewStill) {
  GridModel m = make(1);
  for (int i = 0; i < 10; ++i) m.add_item(u("r"), -1);
  ASSERT_TRUE(m.scroll_rows_to(5));
  EXPECT_EQ(m.top_pos, 5 * 23);
  // The new row goes in above the first visible one, so top and its pixel position top_pos must
  // grow together, from 5 and 115 to 6 and 138. Otherwise the rows on show would jump.
  m.add_item(u("new"), 1);
  EXPECT_EQ(m.top, 6);
  EXPECT_EQ(m.top_pos, 6 * 23);
  m.remove_item(0);
  EXPECT_EQ(m.top, 5);
  EXPECT_EQ(m.top_pos, 5 * 23);
  EXPECT_TRUE(m.scroll_rows_to(50));  // clamped to the last first row
  EXPECT_EQ(m.top, 8);
  // The result tells whether the view moved: 9 is clamped to 8, where it already stands.
  EXPECT_FALSE(m.scroll_rows_to(9));
}

TEST(GridSelection, SelectedCellsPerSelectionType) {
  struct Case {
    SelectionType type;
    bool enabled;
    const char* expected;  // row-major over 2 x 2 with (1, 0) current
  } cases[] = {
      {SelectionType::Cell, true, "0010"}, {SelectionType::Row, true, "0011"},  {SelectionType::Col, true, "1010"},
      {SelectionType::None, true, "0000"}, {SelectionType::Row, false, "0000"},
  };
  for (const Case& c : cases) {
    GridModel m = make(2);
    m.add_item(u("a"), -1);
    m.add_item(u("b"), -1);
    m.selection = c.type;
    m.put_row(1);
    m.put_col(0);
    std::string got;
    for (int r = 0; r < 2; ++r) {
      for (int col = 0; col < 2; ++col) got += m.is_selected(r, col, c.enabled) ? '1' : '0';
    }
    EXPECT_EQ(got, c.expected) << static_cast<int>(c.type) << " enabled " << c.enabled;
  }
}

GridModel list_of(int n, MultiSelect multi) {
  GridModel m = make(1, true, true);
  for (int i = 0; i < n; ++i) m.add_item(u("r"), -1);
  m.set_multi(multi);
  m.view_height = 23 * 3;
  return m;
}

TEST(GridSelection, SimpleMultiSelectTogglesRows) {
  GridModel m = list_of(4, MultiSelect::Simple);
  m.press(1, 0);
  m.release();
  m.press(3, 0);
  m.release();
  // The second press on row 1 clears it again, so only row 3 stays selected, yet last_clicked
  // still follows the press.
  m.press(1, 0);
  m.release();
  EXPECT_EQ(selected_rows(m), "0001");
  EXPECT_EQ(m.selected_count(), 1);
  EXPECT_EQ(m.last_clicked, 1);
}

TEST(GridSelection, ExtendedPressesAndDrags) {
  struct Step {
    char action;  // p press, d drag, r release, s shift down, S shift up, c ctrl down, C ctrl up
    // Only p and d read the row; the other actions carry 0 as a filler.
    int row;
  };
  // A range runs from the pressed row to the latest drag, not over each row passed: press 3, drag
  // to 0 and back to 2 leaves rows 2 and 3. With Ctrl the range takes the opposite of the pressed
  // row's state, so pressing the selected row 1 and dragging to 2 turns 11111 into 10011.
  struct Case {
    const char* name;
    std::vector<Step> steps;
    const char* during;  // shown before the last step
    const char* after;
  } cases[] = {
      {"plain press selects one", {{'p', 2}, {'r', 0}}, "00100", "00100"},
      {"drag selects a range", {{'p', 1}, {'d', 3}, {'r', 0}}, "01110", "01110"},
      {"drag back up", {{'p', 3}, {'d', 0}, {'d', 2}, {'r', 0}}, "00110", "00110"},
      {"shift extends from the anchor", {{'p', 1}, {'r', 0}, {'s', 0}, {'p', 3}, {'r', 0}}, "01110", "01110"},
      {"ctrl adds", {{'p', 0}, {'r', 0}, {'c', 0}, {'p', 3}, {'r', 0}}, "10010", "10010"},
      {"ctrl drag clears from a selected anchor",
       {{'p', 0}, {'d', 4}, {'r', 0}, {'c', 0}, {'p', 1}, {'d', 2}, {'r', 0}},
       "10011",
       "10011"},
      {"a plain press after ctrl drops the rest",
       {{'c', 0}, {'p', 0}, {'p', 2}, {'r', 0}, {'C', 0}, {'p', 4}, {'r', 0}},
       "00001",
       "00001"},
  };
  for (const Case& c : cases) {
    GridModel m = list_of(5, MultiSelect::Extended);
    std::string during;
    for (size_t i = 0; i < c.steps.size(); ++i) {
      const Step& s = c.steps[i];
      // The last step of each case is a release, so this samples what is shown with the button
      // still down. The stored flags are read after the loop, and the two must agree.
      if (i + 1 == c.steps.size()) {
        for (int r = 0; r < 5; ++r) during += m.is_selected(r, 0, true) ? '1' : '0';
      }
      switch (s.action) {
        case 'p': m.press(s.row, 0); break;
        case 'd': m.drag_to(s.row, 0); break;
        case 'r': m.release(); break;
        case 's': m.key_down(key::kKeyShift); break;
        case 'S': m.key_up(key::kKeyShift); break;
        case 'c': m.key_down(key::kKeyControl); break;
        case 'C': m.key_up(key::kKeyControl); break;
      }
    }
    EXPECT_EQ(during, c.during) << c.name;
    EXPECT_EQ(selected_rows(m), c.after) << c.name;
  }
}

TEST(GridKeys, ArrowsHomeEndAndPaging) {
  struct Case {
    const char* name;
    SelectionType type;
    int start_row;
    std::vector<long> keys;
    int row, col, top, left;
    // Tells whether the last key was used, not whether it moved something: Up at row 0 counts as
    // handled.
    bool handled_last;
  } cases[] = {
      {"down moves and scrolls",
       SelectionType::Cell,
       0,
       {key::kKeyDown, key::kKeyDown, key::kKeyDown},
       3,
       0,
       1,
       0,
       true},
      {"up at the first row stays", SelectionType::Cell, 0, {key::kKeyUp}, 0, 0, 0, 0, true},
      {"end then home", SelectionType::Cell, 0, {key::kKeyEnd}, 9, 0, 7, 0, true},
      {"home", SelectionType::Cell, 5, {key::kKeyHome}, 0, 0, 0, 0, true},
      {"page down then up",
       SelectionType::Cell,
       0,
       {key::kKeyPageDown, key::kKeyPageDown, key::kKeyPageUp},
       0,
       0,
       3,
       0,
       true},
      {"page down stops at the end",
       SelectionType::Cell,
       0,
       {key::kKeyPageDown, key::kKeyPageDown, key::kKeyPageDown, key::kKeyPageDown},
       0,
       0,
       7,
       0,
       true},
      {"right and left move the column",
       SelectionType::Cell,
       0,
       {key::kKeyRight, key::kKeyRight, key::kKeyRight, key::kKeyLeft},
       0,
       1,
       0,
       1,
       true},
      {"row mode scrolls the columns", SelectionType::Row, 0, {key::kKeyRight}, 0, 0, 0, 1, true},
      {"column mode scrolls the rows", SelectionType::Col, 0, {key::kKeyDown, key::kKeyDown}, 0, 0, 2, 0, true},
      {"down without a current row pages", SelectionType::Cell, -1, {key::kKeyDown}, -1, -1, 3, 0, true},
      {"other keys are not used", SelectionType::Cell, 0, {'A'}, 0, 0, 0, 0, false},
  };
  for (const Case& c : cases) {
    GridModel m = make(3);  // 100 px wide: two columns of 50 show
    for (int i = 0; i < 10; ++i) m.add_item(u("r"), -1);
    m.view_height = 23 * 3;
    m.selection = c.type;
    // Set directly, so that the starting cell neither scrolls the view nor needs to be a valid
    // row. A start of -1 also leaves no current column.
    m.row = c.start_row;
    m.col = c.start_row < 0 ? -1 : 0;
    kz::grid::Outcome out;
    for (long k : c.keys) out = m.key_down(k);
    EXPECT_EQ(m.row, c.row) << c.name;
    EXPECT_EQ(m.col, c.col) << c.name;
    EXPECT_EQ(m.top, c.top) << c.name;
    EXPECT_EQ(m.left, c.left) << c.name;
    EXPECT_EQ(out.handled, c.handled_last) << c.name;
  }
  GridModel empty = make(1);
  EXPECT_FALSE(empty.key_down(key::kKeyUp).handled);
  // Enter is reported even by a table without rows, where the arrow key is not handled.
  EXPECT_TRUE(empty.key_down(key::kKeyReturn).enter);
}

TEST(GridKeys, ExtendedSelectionFollowsShift) {
  GridModel m = list_of(6, MultiSelect::Extended);
  m.press(1, 0);
  m.release();
  m.key_down(key::kKeyDown);  // alone on 2
  EXPECT_EQ(selected_rows(m), "001000");
  m.key_down(key::kKeyShift);
  m.key_down(key::kKeyDown);
  m.key_down(key::kKeyDown);
  EXPECT_EQ(selected_rows(m), "001110");
  // The anchor is still row 2, where the last move without Shift ended, so End extends the range
  // from 2 to 5.
  m.key_down(key::kKeyEnd);
  EXPECT_EQ(selected_rows(m), "001111");
  m.key_up(key::kKeyShift);
  m.key_down(key::kKeyHome);
  EXPECT_EQ(selected_rows(m), "100000");
  EXPECT_EQ(m.anchor, 0);
  m.key_down(key::kKeyDown);
  m.key_down(key::kKeyShift);
  // Extends from anchor 1 up to row 0, leaving both selected. The last Up cannot move any further
  // but must still reduce the selection to row 0.
  m.key_down(key::kKeyUp);
  m.key_up(key::kKeyShift);
  m.key_down(key::kKeyUp);  // at row 0 without Shift: row 0 alone
  EXPECT_EQ(selected_rows(m), "100000");
}

TEST(GridMoves, RowAndColPuts) {
  GridModel m = make(2, true);
  for (int i = 0; i < 3; ++i) m.add_item(u("r"), -1);
  m.row = m.col = -1;
  struct Case {
    bool is_row;
    int value;
    bool handled;
    int row, col;
  } cases[] = {
      {true, 1, true, 1, 0},   // the unset column becomes 0
      {true, 1, false, 1, 0},  // unchanged
      {true, 3, false, 1, 0}, {true, -2, false, 1, 0}, {false, 2, false, 1, 0},
      {false, 1, true, 1, 1}, {true, -1, true, -1, 1},
  };
  // The cases share one model and each starts from the cell the previous one left, so their order
  // matters.
  for (const Case& c : cases) {
    kz::grid::Outcome out = c.is_row ? m.put_row(c.value) : m.put_col(c.value);
    EXPECT_EQ(out.handled, c.handled) << (c.is_row ? "row " : "col ") << c.value;
    EXPECT_EQ(m.row, c.row) << (c.is_row ? "row " : "col ") << c.value;
    EXPECT_EQ(m.col, c.col) << (c.is_row ? "row " : "col ") << c.value;
  }
  // In a list box the selected flag follows the current row.
  m.put_row(2);
  // Leaving row 2 must clear its flag, or a list box with single selection would show two rows
  // selected.
  m.put_row(0);
  EXPECT_TRUE(m.store().selected(0));
  EXPECT_FALSE(m.store().selected(2));
  GridModel none = make(0);
  EXPECT_FALSE(none.put_row(0).handled);
}

TEST(GridMoves, SelectedRowWithoutMultiSelectMovesTheCurrentRow) {
  GridModel m = make(1);
  for (int i = 0; i < 3; ++i) m.add_item(u("r"), -1);
  // Without multi-selection the selection is the current row itself, so selecting row 2 makes it
  // current and clearing it leaves none. Clearing a row that is not current has nothing to undo.
  m.put_selected(2, true);
  EXPECT_EQ(m.row, 2);
  EXPECT_EQ(m.selected_count(), 1);
  m.put_selected(1, false);  // not current: nothing
  EXPECT_EQ(m.row, 2);
  m.put_selected(2, false);
  EXPECT_EQ(m.row, -1);
  EXPECT_EQ(m.selected_count(), 0);
  EXPECT_FALSE(m.put_selected(3, true).handled);
}

TEST(GridMoves, NewMultiSelectClearsTheSelection) {
  GridModel m = list_of(3, MultiSelect::Simple);
  m.press(0, 0);
  m.press(2, 0);
  m.set_multi(MultiSelect::Extended);
  EXPECT_EQ(selected_rows(m), "000");
  // The new mode also drops the current row but keeps the current column.
  EXPECT_EQ(m.row, -1);
  EXPECT_EQ(m.col, 0);
}

TEST(GridSizes, DefaultsWithAndWithoutPerRowArray) {
  GridModel uniform = make(1);
  uniform.add_item(u("a"), -1);
  uniform.set_default_row_height(30, false);
  // With one height shared by the rows, a new default reaches the existing row at once.
  EXPECT_EQ(uniform.row_axis().size(0), 30);
  GridModel per = make(1, false, false, true);
  per.add_item(u("a"), -1);
  per.set_default_row_height(30, false);
  EXPECT_EQ(per.row_axis().size(0), 23);  // running: rows keep their heights
  per.add_item(u("b"), -1);
  EXPECT_EQ(per.row_axis().size(1), 30);
  per.set_default_row_height(12, true);  // design mode: every row takes it
  EXPECT_EQ(per.row_axis().size(0), 12);
}

TEST(GridStore, TenThousandSortedItemsStayInOrder) {
  GridModel m = make(1, true);
  m.set_sorted(true);
  // A fixed seed gives the same items on each run, and the unsigned arithmetic wraps without
  // undefined behaviour.
  uint32_t seed = 7;
  for (int i = 0; i < 10000; ++i) {
    seed = seed * 1103515245u + 12345u;
    m.add_item(u(std::to_string(seed % 100000).c_str()), -1);
  }
  ASSERT_EQ(m.rows(), 10000);
  for (int r = 1; r < m.rows(); ++r) {
    // Asks only that no row is less than the one above it, because the numbers can repeat and
    // equal neighbours are in order. The order is that of texts, so "10" comes before "9".
    ASSERT_FALSE(kz::grid::text_less(m.store().cell(r, 0).text, m.store().cell(r - 1, 0).text)) << r;
  }
}

}  // namespace
