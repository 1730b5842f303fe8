#include "controls/text_edit/text_layout.h"

#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <string>
#include <tuple>
#include <vector>

namespace kz::text_edit {
namespace {

// Every character is 1 pixel wide except 'W' (3); counts how often it is asked.
struct Font {
  int calls = 0;
  CharWidth width() {
    return [this](char16_t c) {
      ++calls;
      return c == u'W' ? 3 : 1;
    };
  }
};

using Lines = std::vector<std::tuple<int, int, int>>;  // start, length, width

Lines lines_of(const Layout& layout) {
  Lines out;
  for (const Line& l : layout.lines()) out.emplace_back(l.start, l.length, l.width);
  return out;
}

TEST(TextLayout, BreaksAtHardBreaksBlanksAndInsideLongWords) {
  struct Row {
    std::u16string text;
    bool multi;
    int width;
    Lines expected;
  } rows[] = {
      {u"", true, 10, {{0, 0, 0}}},
      {u"ab cd", true, 10, {{0, 5, 5}}},
      {u"ab cd", true, 3, {{0, 3, 3}, {3, 2, 2}}},               // the blank ends the first line
      {u"ab  cd", true, 2, {{0, 4, 2}, {4, 2, 2}}},              // blanks at a break stay on its line
      {u"abcdefg", true, 3, {{0, 3, 3}, {3, 3, 3}, {6, 1, 1}}},  // a word wider than the line is split
      {u"WW W", true, 4, {{0, 1, 3}, {1, 2, 4}, {3, 1, 3}}},     // "WW" does not fit: split
      {u"a\nb", true, 10, {{0, 1, 1}, {2, 1, 1}}},
      {u"a\r\nb", true, 10, {{0, 1, 1}, {3, 1, 1}}},  // CR LF is one break
      {u"a\r\rb", true, 10, {{0, 1, 1}, {2, 0, 0}, {3, 1, 1}}},
      {u"a\n", true, 10, {{0, 1, 1}, {2, 0, 0}}},  // the empty line after a final break
      {u"a\x2029"
       u"b",
       true,
       10,
       {{0, 1, 1}, {2, 1, 1}}},
      {u"ab cd\nef", false, 3, {{0, 8, 7}}},  // one line, breaks not measured
  };
  for (const Row& row : rows) {
    Font font;
    Layout layout;
    layout.set_char_width(font.width());
    ASSERT_TRUE(layout.layout(row.text, row.multi, row.width));
    EXPECT_EQ(lines_of(layout), row.expected) << "text of " << row.text.size() << " at width " << row.width;
  }
}

TEST(TextLayout, AFailedMeasureLeavesNoLines) {
  Layout layout;
  layout.set_char_width([](char16_t c) { return c == u'x' ? -1 : 1; });
  EXPECT_FALSE(layout.layout(u"abxd", true, 10));
  EXPECT_TRUE(layout.lines().empty());
  EXPECT_EQ(layout.line_of(0), -1);
}

TEST(TextLayout, LinesOfIndexesAndIndexesOfX) {
  Font font;
  Layout layout;
  layout.set_char_width(font.width());
  const std::u16string text = u"aWb cd\nxy";  // lines "aWb " (0..4, 6 px), "cd" (4..6), "xy" (7..9)
  ASSERT_TRUE(layout.layout(text, true, 6));
  ASSERT_EQ(layout.lines().size(), 3u);
  struct Row {
    int32_t index;
    int line;
  } rows[] = {{0, 0}, {3, 0}, {4, 1}, {6, 1}, {7, 2}, {9, 2}, {99, 2}};
  for (const Row& row : rows) EXPECT_EQ(layout.line_of(row.index), row.line) << row.index;

  struct Hit {
    int line, x;
    int32_t index;
  } hits[] = {
      {0, -5, 0}, {0, 0, 0}, {0, 1, 1},  // past the middle of 'a' counts for after it
      {0, 2, 1},  {0, 3, 2}, {0, 4, 2},  // 'W' spans 1..3: its middle is at 2.5
      {0, 50, 4}, {2, 1, 8}, {2, 9, 9},
  };
  for (const Hit& h : hits) EXPECT_EQ(layout.index_at(text, h.line, h.x), h.index) << h.line << "," << h.x;
  EXPECT_EQ(layout.width_of(text, 0, 3), 5);
  EXPECT_EQ(layout.width_of(text, 5, 8), 2) << "the break is not measured";
}

TEST(TextLayout, AMillionCharactersAreMeasuredOncePerCharacter) {
  std::u16string text;
  for (int i = 0; i < 1000000; ++i) text.push_back(i % 50 == 49 ? u'\n' : (i % 7 == 6 ? u' ' : u'a' + i % 26));
  Font font;
  Layout layout;
  layout.set_char_width(font.width());
  ASSERT_TRUE(layout.layout(text, true, 30));
  EXPECT_LE(font.calls, 30);
  int32_t covered = 0;
  for (const Line& l : layout.lines()) {
    ASSERT_GE(l.start, covered);
    ASSERT_LE(l.width, 30);
    covered = l.start + l.length;
  }
  // The text ends with a break: its last line is the empty one after it.
  EXPECT_EQ(layout.line_of(999999), static_cast<int>(layout.lines().size()) - 2);
  EXPECT_EQ(layout.line_of(1000000), static_cast<int>(layout.lines().size()) - 1);
}

using FullLines = std::vector<std::tuple<int, int, int, int>>;  // start, length, width, reach

FullLines full_lines_of(const Layout& layout) {
  FullLines out;
  for (const Line& l : layout.lines()) out.emplace_back(l.start, l.length, l.width, l.reach);
  return out;
}

// Random texts of words, blanks, tabs and every kind of hard break, edited at random: each
// layout again after an edit (several in turn on one layout) has the lines a full layout of
// the edited text has.
TEST(TextLayout, LayingOutAgainAfterAnEditGivesTheLinesOfAWholeLayout) {
  std::mt19937 random(29);
  const std::u16string alphabet = u"aaabbbWW   \t\n\r";
  auto piece = [&](int most) {
    std::u16string s(static_cast<size_t>(std::uniform_int_distribution<int>(0, most)(random)), u'a');
    for (char16_t& c : s) c = alphabet[std::uniform_int_distribution<size_t>(0, alphabet.size() - 1)(random)];
    return s;
  };
  Font font;
  Layout edited, whole;
  edited.set_char_width(font.width());
  whole.set_char_width(font.width());
  for (int round = 0; round < 3000; ++round) {
    std::u16string text = piece(60);
    const int width = std::uniform_int_distribution<int>(1, 12)(random);
    ASSERT_TRUE(edited.layout(text, true, width));
    for (int edit = 0; edit < 4; ++edit) {
      const int32_t n = static_cast<int32_t>(text.size());
      const int32_t from = std::uniform_int_distribution<int32_t>(0, n)(random);
      const int32_t removed = std::uniform_int_distribution<int32_t>(0, std::min(n - from, 4))(random);
      const std::u16string inserted = piece(4);
      const std::u16string before = text;
      text.replace(static_cast<size_t>(from), static_cast<size_t>(removed), inserted);
      ASSERT_TRUE(edited.relayout(text, width, from, removed, static_cast<int32_t>(inserted.size())));
      ASSERT_TRUE(whole.layout(text, true, width));
      ASSERT_EQ(full_lines_of(edited), full_lines_of(whole))
          << "round " << round << " edit " << edit << ": width " << width << ", " << removed << " removed and "
          << inserted.size() << " inserted at " << from << " of " << before.size();
    }
  }
}

// The lines an edit breaks again depend on the edit, not on the length of the text.
TEST(TextLayout, AnEditLaysOutTheLinesItChangesWhateverTheTextsLength) {
  auto lines_of_80 = [](int32_t n) {  // 79 characters and a break
    std::u16string t(static_cast<size_t>(n), u'a');
    for (int32_t i = 79; i < n; i += 80) t[static_cast<size_t>(i)] = u'\n';
    return t;
  };
  auto words = [](int32_t n) {  // words of 1 to 9 letters in no order, no hard break
    std::u16string t(static_cast<size_t>(n), u'a');
    uint32_t seed = 7;
    for (int32_t i = 3; i < n;) {
      t[static_cast<size_t>(i)] = u' ';
      seed = seed * 1103515245u + 12345u;
      i += 2 + static_cast<int32_t>((seed >> 16) % 9);
    }
    return t;
  };
  struct Row {
    const char* what;
    std::function<std::u16string(int32_t)> text;
    int width;
    int32_t removed;
    std::u16string inserted;
    int most_laid;
  } rows[] = {
      {"a letter into a line of its own", lines_of_80, 100, 0, u"x", 1},
      {"a hard break taken out, joining two lines", lines_of_80, 100, 1, u"", 2},
      {"a hard break put in", lines_of_80, 100, 0, u"\n", 2},
      {"a letter into wrapped words", words, 40, 0, u"x", 2},
      {"a word into wrapped words", words, 40, 0, u"wordy ", 2},
      {"a blank taken out of wrapped words", words, 40, 1, u"", 2},
      // Split over three lines, moving the words after it along until the breaks meet again.
      {"a word wider than the line into wrapped words", words, 40, 0,
       u" abcdefghijklmnopqrstuvwxyz0123456789ABCDEFGHIJ ", 5},
  };
  for (const Row& row : rows) {
    int laid_small = -1;
    for (int32_t n : {10000, 1000000}) {
      std::u16string text = row.text(n);
      Layout layout;
      Font font;
      layout.set_char_width(font.width());
      ASSERT_TRUE(layout.layout(text, true, row.width));
      // The same place in either text: at the hard break or blank that ends a word.
      int32_t from = 4000;
      while (from < n && text[static_cast<size_t>(from)] != u'\n' && text[static_cast<size_t>(from)] != u' ') ++from;
      if (row.removed == 0 && row.inserted != u"\n") from -= 1;
      text.replace(static_cast<size_t>(from), static_cast<size_t>(row.removed), row.inserted);
      ASSERT_TRUE(layout.relayout(text, row.width, from, row.removed, static_cast<int32_t>(row.inserted.size())));
      EXPECT_LE(layout.lines_laid(), row.most_laid) << row.what << " in " << n;
      if (laid_small < 0) {
        laid_small = layout.lines_laid();
      } else {
        EXPECT_EQ(layout.lines_laid(), laid_small) << row.what;
      }
    }
  }
}

TEST(TextSelection, ArrowsCollapseOrExtendFromTheAnchor) {
  struct Row {
    Selection before;
    bool right, shift;
    Selection after;
    bool changed;
  } rows[] = {
      {{0, 0, 0}, false, false, {0, 0, 0}, false},  // at 0, nothing to collapse
      {{3, 3, 3}, false, false, {2, 2, 2}, true},
      {{2, 5, 2}, false, false, {4, 4, 4}, true},  // a rightward selection: SelEnd - 1
      {{2, 5, 5}, false, false, {1, 1, 1}, true},  // a leftward one: SelStart - 1
      {{3, 3, 3}, false, true, {2, 3, 3}, true},
      {{2, 5, 2}, false, true, {2, 4, 2}, true},   // shrinks from the moving end
      {{5, 5, 5}, true, false, {5, 5, 5}, false},  // at the end of a 5-character text
      {{1, 1, 1}, true, true, {1, 2, 1}, true},
      {{1, 4, 4}, true, true, {2, 4, 4}, true},
      {{1, 4, 1}, true, false, {5, 5, 5}, true},
  };
  for (const Row& row : rows) {
    Selection s = row.before;
    bool changed = row.right ? s.right(row.shift, 5) : s.left(row.shift);
    SCOPED_TRACE(testing::Message() << row.before.start << ".." << row.before.end << " anchor " << row.before.anchor
                                    << (row.right ? " right" : " left") << (row.shift ? " shift" : ""));
    EXPECT_EQ(changed, row.changed);
    EXPECT_EQ(s.start, row.after.start);
    EXPECT_EQ(s.end, row.after.end);
    EXPECT_EQ(s.anchor, row.after.anchor);
  }
  Selection s;
  s.collapse(4);
  s.extend_to(1);
  EXPECT_EQ(s.start, 1);
  EXPECT_EQ(s.end, 4);
  EXPECT_EQ(s.caret(), 1);
  s.extend_to(6);
  EXPECT_EQ(s.start, 4);
  EXPECT_EQ(s.caret(), 6);
}

TEST(TextEditing, ReplacingKeepsWithinTheMaximumLength) {
  struct Row {
    std::u16string text;
    int32_t start, end;
    std::u16string insert;
    int32_t max;
    std::u16string result;
    int32_t inserted;
  } rows[] = {
      {u"abc", 1, 2, u"XY", 0, u"aXYc", 2}, {u"abc", 3, 3, u"d", 3, u"abc", 0},   // full: nothing goes in
      {u"abc", 0, 2, u"XYZ", 3, u"XYc", 2},                                       // only the room the deletion made
      {u"abc", 0, 3, u"", 3, u"", 0},       {u"abc", 5, 9, u"d", 0, u"abcd", 1},  // ends past the text are clamped
      {u"abcd", 0, 0, u"e", 2, u"abcd", 0},  // already longer than the maximum: stays
  };
  for (const Row& row : rows) {
    std::u16string text = row.text;
    EXPECT_EQ(replace_range(text, row.start, row.end, row.insert, row.max), row.inserted);
    EXPECT_EQ(text, row.result);
  }
}

}  // namespace
}  // namespace kz::text_edit
