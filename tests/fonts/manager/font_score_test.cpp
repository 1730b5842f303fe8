/*
 * Checks how a font is rated against a request, and when it passes as a list entry. A score is a
 * sum of separate bit groups, so a match in a higher group outweighs the ones below it: name, then
 * family, fixed pitch, bold and italic, and size last. Traits keep their defaults unless a case
 * needs them, so an expected sum shows just the parts in play.
 */
#include "fonts/manager/font_score.h"

#include <gtest/gtest.h>

namespace kz {
namespace {

TEST(FontScore, SizeParts) {
  struct Case {
    long requested, font_size;
    // Each pixel of difference halves the score: 12 against 11 gives 0x10000 >> 1 = 0x8000, and 12
    // against 27 gives 0x10000 >> 15 = 2. A distance of 16 scores 0, and so does 32 (40 against
    // 8), where shifting a 32-bit value would be undefined.
    uint32_t score;
  } cases[] = {{-1, 11, 0},      {12, 0, 0x10000}, {12, 12, 0x10000}, {12, 11, 0x8000},
               {11, 12, 0x8000}, {12, 27, 0x2},    {12, 28, 0},       {40, 8, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.requested * 100 + c.font_size);
    EXPECT_EQ(size_score(c.requested, c.font_size), c.score);
  }
}

TEST(FontScore, TwelvePixelRequestAgainstNativeAndBitmapFonts) {
  FontRequestTraits request;
  request.size = 12;
  FontTraits native12, native11, scalable, cmf11;
  native12.size = 12;
  native11.size = 11;
  scalable.size = 0;
  cmf11.size = 11;
  uint32_t base = 0x10000000u + 0x02000000u;  // every tri-state is don't-care
  EXPECT_EQ(font_score(request, native12), base + 0x10000);
  EXPECT_EQ(font_score(request, native11), base + 0x8000);
  EXPECT_EQ(font_score(request, scalable), base + 0x10000);
  EXPECT_EQ(bitmap_font_score(request, cmf11, 2), base + 0x10000);  // scored as 12
  // With 3 as the last argument the font still counts as 11, one pixel off the request.
  EXPECT_EQ(bitmap_font_score(request, cmf11, 3), base + 0x8000);
  FontTraits cmf12 = cmf11;
  cmf12.size = 12;
  EXPECT_EQ(bitmap_font_score(request, cmf12, 2), base + 0x10000);  // the better of 12 and 13
}

TEST(FontScore, Parts) {
  FontRequestTraits tahoma;  // "Tahoma", family -1, fixed don't care, not bold, not italic, 11
  tahoma.bold = kTriFalse;
  tahoma.italic = kTriFalse;
  tahoma.size = 11;
  FontTraits named;
  named.name_matches = true;
  named.size = 0;
  FontTraits bold_other;
  bold_other.bold = true;
  bold_other.size = 11;
  EXPECT_EQ(font_score(tahoma, named), 0x80000000u + 0x10000000u + 0x02000000u + 0x10000);
  // The bold font loses one 0x01000000 and keeps the one for italic.
  EXPECT_EQ(font_score(tahoma, bold_other), 0x10000000u + 0x01000000u + 0x10000);

  FontRequestTraits swiss_fixed;
  swiss_fixed.family = 5;
  swiss_fixed.fixed = kTriTrue;
  FontTraits swiss;
  swiss.family = 5;
  // No size is requested here, so the size part adds nothing.
  EXPECT_EQ(font_score(swiss_fixed, swiss), 0x20000000u + 0x02000000u);
  swiss.fixed = true;
  EXPECT_EQ(font_score(swiss_fixed, swiss), 0x20000000u + 0x10000000u + 0x02000000u);
}

TEST(FontScore, ListMembership) {
  FontTraits font;
  font.family = 5;
  font.bold = true;
  font.size = 11;
  struct Case {
    const char* what;
    FontRequestTraits request;
    bool kept;
  } cases[] = {
      {"everything don't care", {}, true},
      {"family", {5, kTriDontCare, kTriDontCare, kTriDontCare, -1}, true},
      {"other family", {3, kTriDontCare, kTriDontCare, kTriDontCare, -1}, false},
      {"bold", {-1, kTriDontCare, kTriTrue, kTriDontCare, -1}, true},
      {"not bold", {-1, kTriDontCare, kTriFalse, kTriDontCare, -1}, false},
      {"fixed", {-1, kTriTrue, kTriDontCare, kTriDontCare, -1}, false},
      {"size", {-1, kTriDontCare, kTriDontCare, kTriDontCare, 11}, true},
      {"other size", {-1, kTriDontCare, kTriDontCare, kTriDontCare, 12}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(font_matches(c.request, font), c.kept);
  }
  // Size 0 marks a scalable font, which passes for whatever size is asked.
  FontTraits scalable;
  scalable.size = 0;
  EXPECT_TRUE(font_matches({-1, kTriDontCare, kTriDontCare, kTriDontCare, 37}, scalable));
}

}  // namespace
}  // namespace kz
