// Logical colours turned into RGB for each device family.
#include "graphics/colors/logical_colors.h"

#include <windows.h>
#include <gtest/gtest.h>

#include "kzcore.h"

namespace kz {
namespace {

uint32_t translated(uint32_t color, long style) {
  // Starts as a value no case expects, so a call that reports success without writing a result is
  // noticed.
  uint32_t rgb = 0xDEADBEEF;
  EXPECT_TRUE(translate_color(color, style, &rgb)) << std::hex << color;
  return rgb;
}

TEST(LogicalColors, TranslatesEachGroup) {
  struct {
    const char* name;
    uint32_t color;
    long style;
    uint32_t want;
  } cases[] = {
      {"plain RGB", 0x00123456, 100, 0x00123456},
      {"Palm OS selected fill", 0x81000003, 100, 0x990033},
      {"Palm OS last entry", 0x8100001D, 300, 0x0000FF},
      {"Palm OS beyond the table", 0x8100001E, 300, 0},
      {"system beyond the table", 0x8000001B, 100, 0},
      {"UIQ beyond the table", 0x84000049, 700, 0},
      {"handheld highlight", uint32_t(KZ_LOGCOLOR_HIGHLIGHT), 300, 0x990000},
  };
  // The top byte picks the group and the low bits the entry: 0x8100001D is entry 0x1D of group
  // 0x81, the last one there. One entry further still succeeds but gives black, 0, as it does in
  // the system and UIQ groups. A plain RGB value passes through unchanged.
  for (const auto& t : cases) EXPECT_EQ(t.want, translated(t.color, t.style)) << t.name;
}

TEST(LogicalColors, UnknownGroupFailsAndLeavesTheResult) {
  uint32_t rgb = 7;
  // An unknown group is a failure, unlike an unknown entry in a known group, and the caller's
  // value of 7 must survive it.
  EXPECT_FALSE(translate_color(0x85000000, 100, &rgb));
  EXPECT_FALSE(translate_color(0xFF000001, 100, &rgb));
  EXPECT_EQ(7u, rgb);
}

TEST(LogicalColors, DesktopSelectionIsTheSystemHighlight) {
  // Compared with what Windows reports at run time, since these colours depend on the user's
  // settings.
  EXPECT_EQ(GetSysColor(COLOR_HIGHLIGHT), translated(uint32_t(KZ_LOGCOLOR_SELECTED), 100));
  EXPECT_EQ(GetSysColor(COLOR_HIGHLIGHTTEXT), translated(uint32_t(KZ_LOGCOLOR_SELECTEDTEXT), 100));
  EXPECT_EQ(GetSysColor(COLOR_BTNFACE), translated(uint32_t(KZ_LOGCOLOR_BUTTONFACE), 100));
}

// Each device family's system roles come from its own table, refreshed on every style change.
TEST(LogicalColors, SystemRolesFollowTheStyle) {
  struct {
    long style;
    uint32_t device_highlight;
  } cases[] = {
      {500, uint32_t(KZ_LOGCOLOR_NS80_CONTROLHIGHLIGHTBACKGROUND)},
      {600, uint32_t(KZ_LOGCOLOR_NS60_CONTROLHIGHLIGHTBACKGROUND)},
      {700, uint32_t(KZ_LOGCOLOR_UIQ_CONTROLHIGHLIGHTBACKGROUND)},
  };
  for (const auto& t : cases) {
    EXPECT_EQ(translated(t.device_highlight, t.style), translated(uint32_t(KZ_LOGCOLOR_SELECTED), t.style)) << t.style;
  }
  // Asked last, after style 700, so roles still holding the values of a device family would show
  // up here.
  EXPECT_EQ(GetSysColor(COLOR_HIGHLIGHT), translated(uint32_t(KZ_LOGCOLOR_SELECTED), 100)) << "back on the desktop";
}

TEST(LogicalColors, DeviceTextIsReadableOnItsBackground) {
  const uint32_t pairs[][2] = {
      {uint32_t(KZ_LOGCOLOR_NS80_WINDOWBACKGROUND), uint32_t(KZ_LOGCOLOR_NS80_WINDOWTEXT)},
      {uint32_t(KZ_LOGCOLOR_NS60_CONTROLHIGHLIGHTBACKGROUND), uint32_t(KZ_LOGCOLOR_NS60_CONTROLHIGHLIGHTTEXT)},
      {uint32_t(KZ_LOGCOLOR_UIQ_MENUPANEHIGHLIGHT), uint32_t(KZ_LOGCOLOR_UIQ_MENUPANETEXTHIGHLIGHT)},
  };
  // Weighs red, green and blue 3 : 6 : 1, with red in the low byte as in a COLORREF. White gives
  // 255 * 10 = 2550 and black 0, so the limit of 1000 asks for about two fifths of the full range.
  auto luma = [](uint32_t c) { return int(c & 0xFF) * 3 + int((c >> 8) & 0xFF) * 6 + int((c >> 16) & 0xFF); };
  for (const auto& pair : pairs) {
    EXPECT_GT(std::abs(luma(translated(pair[0], 100)) - luma(translated(pair[1], 100))), 1000) << std::hex << pair[0];
  }
}

TEST(LogicalColors, DialogTitleTextSharesTheWindowBackgroundValue) {
  // The two names are one number, so translate_color cannot tell them apart and gives both the
  // same colour.
  EXPECT_EQ(uint32_t(KZ_LOGCOLOR_NS80_WINDOWBACKGROUND), uint32_t(KZ_LOGCOLOR_NS80_DIALOGTITLETEXT));
  EXPECT_EQ(uint32_t(KZ_LOGCOLOR_UIQ_DIALOGTITLETEXTPRESSED), 0x84000011u);
}

}  // namespace
}  // namespace kz
