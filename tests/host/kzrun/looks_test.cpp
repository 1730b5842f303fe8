// kzrun --style: the look reaches the module by its own path (the execution context and
// the style variable), and from there the controls and the logical colours. One frame
// (a band in a logical colour, a ruled text edit, a scroll bar) is captured in each look.
#include <windows.h>
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "host/kzrun/picture_file.h"
#include "tests/host/kzrun/script_process.h"

namespace kztest {
namespace {

using kzrun::Picture;

constexpr uint32_t kPaper = 0xFFFFFF;
constexpr int kBarLeft = 90, kTop = 14, kBottom = 74;  // where looks.vbs puts the bar and the edit
constexpr int kRulesLeft = 40, kRulesRight = 74;        // right of the text, inside the edit

enum class Rules { single, doubled };
enum class Dots { pen, every_other_pixel };

struct LookCase {
  const wchar_t* style;
  int bar_width;          // the style's thickness, which the bar gives its window
  int painted_bar_width;  // what its painter fills of it
  Rules rules;
  Dots dots;
};

const LookCase kLooks[] = {
    {L"desktop", 13, 13, Rules::single, Dots::pen},      {L"palm", 9, 7, Rules::single, Dots::pen},
    {L"series80", 9, 9, Rules::single, Dots::pen},       {L"series60", 9, 9, Rules::single, Dots::pen},
    {L"uiq", 14, 14, Rules::single, Dots::every_other_pixel}, {L"800", 18, 16, Rules::doubled, Dots::pen},
};

struct Captured {
  std::string output;
  Picture picture;
};

Captured capture_in(const wchar_t* style) {
  WCHAR temp[MAX_PATH];
  GetTempPathW(MAX_PATH, temp);
  std::wstring path = std::wstring(temp) + L"kz_look_" + style + L".bmp";
  DeleteFileW(path.c_str());
  ScriptResult run = run_script(L"looks.vbs", {L"--style", style, L"--capture", path});
  EXPECT_TRUE(run.finished);
  EXPECT_EQ(run.exit_code, 0u) << run.errors;
  Captured captured{run.output, {}};
  EXPECT_EQ(kzrun::read_picture(path, &captured.picture), L"");
  return captured;
}

bool paper(const Picture& picture, int x, int y) { return picture.at(x, y) == kPaper; }

// The rows of the edit that hold a rule, right of the text.
std::vector<int> rule_rows(const Picture& picture) {
  std::vector<int> rows;
  for (int y = kTop; y < kBottom; ++y) {
    for (int x = kRulesLeft; x < kRulesRight; ++x) {
      if (!paper(picture, x, y)) {
        rows.push_back(y);
        break;
      }
    }
  }
  return rows;
}

TEST(Looks, EachStyleReachesTheControlsAndTheColours) {
  std::set<uint32_t> band_colours;
  uint32_t desktop_band = 0;
  for (const LookCase& look : kLooks) {
    SCOPED_TRACE(std::string(look.style, look.style + wcslen(look.style)));
    Captured captured = capture_in(look.style);
    const Picture& picture = captured.picture;
    ASSERT_EQ(picture.width, 120);

    // The module's answers: the bar's thickness, and the logical colour in that look.
    unsigned width = 0, window_width = 0, translated = 0;
    ASSERT_EQ(sscanf(captured.output.c_str(), "%u %u %X", &width, &window_width, &translated), 3) << captured.output;
    EXPECT_EQ(width, static_cast<unsigned>(look.bar_width));
    EXPECT_EQ(window_width, static_cast<unsigned>(look.bar_width));

    // The band is painted in the colour the look translates to (0x00BBGGRR to 0xRRGGBB).
    uint32_t band = picture.at(5, 5);
    EXPECT_EQ(band, ((translated & 0xFF) << 16) | (translated & 0xFF00) | ((translated >> 16) & 0xFF));
    if (std::wstring(look.style) == L"desktop") desktop_band = band;
    band_colours.insert(band);

    // The bar is painted inside its window, as wide as its painter draws.
    int left = picture.width, right = -1;
    for (int y = kTop; y < kBottom; ++y) {
      for (int x = kBarLeft - 10; x < picture.width; ++x) {
        if (paper(picture, x, y)) continue;
        left = std::min(left, x);
        right = std::max(right, x);
      }
    }
    EXPECT_GE(left, kBarLeft);
    EXPECT_LT(right, kBarLeft + look.bar_width);
    EXPECT_EQ(right - left + 1, look.painted_bar_width);

    // The rules: one row a line, or doubled one pixel higher; dotted by the pen, or by
    // every other pixel.
    std::vector<int> rows = rule_rows(picture);
    ASSERT_GE(rows.size(), 4u);
    bool pairs = rows[1] == rows[0] + 1;
    EXPECT_EQ(pairs, look.rules == Rules::doubled);
    int rule = rows.back();
    bool alternating = true;
    for (int x = kRulesLeft; x + 1 < kRulesRight; ++x) alternating &= paper(picture, x, rule) != paper(picture, x + 1, rule);
    EXPECT_EQ(alternating, look.dots == Dots::every_other_pixel);
  }
  // Every handheld's colour table gives the band its own colour; the fifth look keeps the desktop's.
  EXPECT_EQ(band_colours.size(), 5u);
  EXPECT_EQ(capture_in(L"800").picture.at(5, 5), desktop_band);
}

// A look given by its code is the same look as by its name.
TEST(Looks, ByCodeAsByName) {
  Captured by_name = capture_in(L"series60");
  Captured by_code = capture_in(L"600");
  EXPECT_EQ(by_code.output, by_name.output);
  EXPECT_EQ(by_code.picture.pixels, by_name.picture.pixels);
}

}  // namespace
}  // namespace kztest
