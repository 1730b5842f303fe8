/*
 * Checks how text is cut into lines, without a real font. FakeFont stands in for the measuring
 * callback with widths that can be added up by hand, counts its calls and can be made to fail
 * after a given number of them. Most tests go through wrap(), which gives the fake the same text
 * that it passes to wrap_text, because the callback receives only positions. The test of long
 * texts calls break_lines directly, since wrap_text stops at kMaxCharacters.
 */
#include "fonts/wrap/line_breaker.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kz::wrap {
namespace {

// Every character is 1 pixel wide except 'W' (3); breaks are 0 wide; lines are 10 high.
struct FakeFont {
  // Must equal the text being wrapped: the callback looks its characters up here.
  std::u16string text;
  int calls = 0;
  // The number of calls that succeed before all later ones fail; negative means no failure.
  long fail_after = -1;
  Measure measure() {
    // Captures this, so the FakeFont must outlive the callback and stay where it is.
    return [this](size_t start, size_t length, long* width, long* height) {
      // A failing call leaves width and height unwritten and is not counted.
      if (fail_after >= 0 && calls >= fail_after) return false;
      ++calls;
      long w = 0;
      for (size_t i = start; i < start + length && i < text.size(); ++i) {
        char16_t c = text[i];
        w += c == 'W' ? 3 : is_hard_break(c) ? 0 : 1;
      }
      *width = w;
      *height = 10;
      return true;
    };
  }
};

struct Expected {
  int start, length;
};

// Pass a font to read its call count afterwards; otherwise a local one serves for the one call.
Layout wrap(const std::u16string& text, int width, int height, FakeFont* font = nullptr) {
  FakeFont local;
  FakeFont& f = font ? *font : local;
  f.text = text;
  Layout layout;
  EXPECT_TRUE(wrap_text(text.data(), text.size(), width, height, f.measure(), &layout));
  return layout;
}

// "hello world" at 8: "hello wo" fits, so the line goes back to the space at 5 and the next starts
// at 6. With no space to go back to, a line gives up one character more: five of "abcdefgh" fit,
// four are kept. "WWWW" at 7 fits two (6 pixels) but keeps one, until the last two fit as the rest
// of the text. A line keeps at least one character, or width 0 would never get to the end.
TEST(LineBreaker, BreaksLines) {
  struct Case {
    const char* what;
    std::u16string text;
    int width;
    std::vector<Expected> lines;
  } cases[] = {
      {"fits on one line", u"abc", 10, {{0, 3}}},
      {"three characters and LF: a final empty line", u"abc\n", 10, {{0, 3}, {4, 0}}},
      {"CR LF is one break", u"ab\r\ncd", 10, {{0, 2}, {4, 2}}},
      {"CR LF at the end", u"ab\r\n", 10, {{0, 2}, {4, 0}}},
      {"lone CR", u"ab\rcd", 10, {{0, 2}, {3, 2}}},
      {"paragraph separator", u"ab\u2029cd", 10, {{0, 2}, {3, 2}}},
      {"empty lines between breaks", u"a\n\nb", 10, {{0, 1}, {2, 0}, {3, 1}}},
      {"breaks at the last space", u"hello world", 8, {{0, 5}, {6, 5}}},
      {"tab is a soft break", u"ab\tcd", 3, {{0, 2}, {3, 2}}},
      {"exact width then a space", u"abcd efgh", 4, {{0, 4}, {5, 4}}},
      {"the character that did not fit is a space", u"abcd efgh", 5, {{0, 4}, {5, 4}}},
      {"word wider than the bounds is split one early", u"abcdefgh", 5, {{0, 4}, {4, 4}}},
      {"wide characters", u"WWWW", 7, {{0, 1}, {1, 1}, {2, 2}}},
      {"width 0 keeps one character a line", u"abc", 0, {{0, 1}, {1, 1}, {2, 1}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Layout layout = wrap(c.text, c.width, 100);
    // Stops here on a wrong count, as the loop would index past the shorter list.
    ASSERT_EQ(layout.lines.size(), c.lines.size());
    for (size_t i = 0; i < c.lines.size(); ++i) {
      EXPECT_EQ(layout.lines[i].start, c.lines[i].start) << "line " << i;
      EXPECT_EQ(layout.lines[i].length, c.lines[i].length) << "line " << i;
    }
  }
}

TEST(LineBreaker, LineWidthsHeightsAndVisibleCounts) {
  Layout layout = wrap(u"hello world\n", 8, 25);
  ASSERT_EQ(layout.lines.size(), 3u);
  EXPECT_EQ(layout.lines[0].width, 5);
  EXPECT_EQ(layout.lines[0].height, 10);
  EXPECT_EQ(layout.lines[2].height, 10);  // the final empty line takes the average height
  EXPECT_EQ(layout.lines[2].width, 0);
  // Only the two lines with text count here, 10 + 10; the visible height below takes in the empty
  // line as well, 3 * 10.
  EXPECT_EQ(layout.total_height, 20);
  EXPECT_EQ(layout.visible_count, 3);  // 25 / 10 + 1
  EXPECT_EQ(layout.visible_height, 30);

  struct Case {
    const char* what;
    std::u16string text;
    int height, visible_count, visible_height;
  } cases[] = {
      {"bounds height 0 shows one line", u"a b c", 0, 1, 10},
      {"no text: no lines", u"", 50, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Width 1 puts each letter of "a b c" on its own line, so the one visible line is the work of
    // height 0. Empty text gets no extra line from the + 1.
    Layout l = wrap(c.text, 1, c.height);
    EXPECT_EQ(l.visible_count, c.visible_count);
    EXPECT_EQ(l.visible_height, c.visible_height);
  }
}

TEST(LineBreaker, LongTextsAreCutAndMeasuredInFewSteps) {
  std::u16string words;
  while (words.size() < 40000) words += u"lorem ipsum dolor ";
  FakeFont font;
  Layout layout = wrap(words, 60, 10, &font);
  ASSERT_FALSE(layout.lines.empty());
  const Line& last = layout.lines.back();
  // The last line ends at the limit, not at the end of the text: the rest is dropped.
  EXPECT_EQ(static_cast<size_t>(last.start + last.length), kMaxCharacters);
  for (const Line& line : layout.lines) EXPECT_LE(line.width, 60);
  // An estimate, a correction or two, a refinement: far fewer than one per character.
  EXPECT_LT(font.calls, static_cast<int>(layout.lines.size()) * 12);
}

// The measuring work a character of text costs stays the same from 1,000 to 1,000,000
// characters, with hard breaks far apart or none at all.
TEST(LineBreaker, MeasuringWorkGrowsWithTheTextAlone) {
  struct Shape {
    const char* what;
    std::u16string piece;  // repeated to the length
  } shapes[] = {
      {"words, no hard break", u"lorem ipsum dolor sit amet "},
      {"words, a paragraph every 500 characters", std::u16string(499, u'a') + u"\n"},
      {"one word", u"abcdefghij"},
  };
  for (const Shape& shape : shapes) {
    SCOPED_TRACE(shape.what);
    double per_character[2] = {};
    const size_t lengths[2] = {1000, 1000000};
    for (int i = 0; i < 2; ++i) {
      FakeFont font;
      while (font.text.size() < lengths[i]) font.text += shape.piece;
      font.text.resize(lengths[i]);
      size_t measured = 0;
      Measure counting = [&, inner = font.measure()](size_t start, size_t length, long* w, long* h) {
        // Adds up characters rather than calls: measuring the whole rest of the text for each line
        // would be few calls, but work that grows with the square of the length.
        measured += length;
        return inner(start, length, w, h);
      };
      Layout layout;
      ASSERT_TRUE(break_lines(font.text.data(), font.text.size(), 60, counting, &layout));
      ASSERT_FALSE(layout.lines.empty());
      // break_lines adds no empty line after a final break. 1000 characters in paragraphs of 500
      // end with LF, so the last line ends at 999.
      const size_t last_break = is_hard_break(font.text.back()) ? 1 : 0;
      EXPECT_EQ(static_cast<size_t>(layout.lines.back().start + layout.lines.back().length), lengths[i] - last_break);
      per_character[i] = static_cast<double>(measured) / static_cast<double>(lengths[i]);
    }
    // Allows 5 percent for rounding at the ends: 3 measured per character in the short text allow
    // 3.15 in the long one.
    EXPECT_LE(per_character[1], per_character[0] * 1.05) << per_character[0] << " then " << per_character[1];
  }
}

TEST(LineBreaker, MeasuringFailureLeavesNoLines) {
  // Fails at the first call, then after one and after three good ones, when some of the work is
  // already done.
  for (long fail_after : {0L, 1L, 3L}) {
    SCOPED_TRACE(fail_after);
    FakeFont font;
    font.text = u"hello world again\n";
    font.fail_after = fail_after;
    Layout layout;
    // A line left from earlier use, which the failing call must clear as well.
    layout.lines.push_back({});
    EXPECT_FALSE(wrap_text(font.text.data(), font.text.size(), 6, 10, font.measure(), &layout));
    EXPECT_TRUE(layout.lines.empty());
    EXPECT_EQ(layout.total_height, 0);
    EXPECT_EQ(layout.visible_count, 0);
  }
}

}  // namespace
}  // namespace kz::wrap
