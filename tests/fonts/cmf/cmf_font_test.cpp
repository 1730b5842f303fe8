/*
 * Checks CMF parsing, measuring and drawing in memory, with no canvas or font folder involved. The
 * tests build bytes with build_cmf, sometimes wrap or damage them, and hand them to Font::parse
 * through parses. A parsed Font reads the bytes in place, so the vector it came from has to stay
 * alive and unchanged while the font is used. The later tests follow the text path, from character
 * codes and widths to the pixels written by the strip, the mask, draw_glyph and TextWriter, and
 * compare these with the '#' rows the glyphs were made from.
 */
#include "fonts/cmf/cmf_font.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/fonts/cmf/cmf_builder.h"

namespace kz::cmf {
namespace {

using testing::build_cmf;
using testing::FontSpec;
using testing::put32;
using testing::tiny_font;
using testing::wrap_file;

// Without a font argument the result goes into a scratch Font that dies here, so a temporary
// vector will do. With one, the font goes on pointing into data after the call.
bool parses(const std::vector<uint8_t>& data, Font* font = nullptr) {
  Font scratch;
  return Font::parse(data.data(), data.size(), font ? font : &scratch);
}

TEST(CmfParse, ReadsBareAndWrappedData) {
  std::vector<uint8_t> bare = build_cmf(tiny_font());
  std::vector<uint8_t> extra = {1, 2, 3, 4, 5};
  // The offset is the 36-byte record header, the name padded to a multiple of 4, then the optional
  // block. "A.CMF" takes 8 bytes, giving 44; 13 characters take 16, giving 52. The extra block
  // adds its 4-byte length and its 5 bytes without padding: 44 + 4 + 5 = 53.
  struct Case {
    const char* what;
    std::vector<uint8_t> data;
    size_t data_offset;
  } cases[] = {
      {"bare", bare, 0},
      {"short name", wrap_file(bare, "A.CMF"), 36 + 8},
      {"13-character name", wrap_file(bare, "PALM_05B.CMF1"), 52},
      {"extra block", wrap_file(bare, "A.CMF", &extra), 36 + 8 + 4 + 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Font font;
    ASSERT_TRUE(parses(c.data, &font));
    EXPECT_EQ(font.data_offset(), c.data_offset);
    EXPECT_EQ(font.name(), "Tiny");
    EXPECT_EQ(font.height(), 3);
    EXPECT_EQ(font.first(), uint32_t{'A'});
    EXPECT_EQ(font.count(), 3u);
    EXPECT_EQ(font.advance('A'), 2);
    EXPECT_EQ(font.advance('B'), 3);
    // 'C' lies in the font's code range but has no glyph, which reads as width 0 and not as an
    // error.
    EXPECT_EQ(font.advance('C'), 0);
  }
}

// With all 32 characters in use there is no zero to end the name, so the field's length must end
// it.
TEST(CmfParse, NameFillingItsFieldStopsAtTheField) {
  FontSpec recipe = tiny_font();
  recipe.name = std::string(32, 'N');
  std::vector<uint8_t> data = build_cmf(recipe);
  Font font;
  ASSERT_TRUE(parses(data, &font));
  EXPECT_EQ(font.name(), std::string(32, 'N'));
}

TEST(CmfParse, RefusesDamagedData) {
  std::vector<uint8_t> good = build_cmf(tiny_font());
  std::vector<uint8_t> file = wrap_file(good, "A.CMF");
  // Both helpers take the data by value, so each case damages its own copy and leaves good and
  // file intact for the next one.
  auto changed = [](std::vector<uint8_t> data, size_t at, uint32_t value) {
    put32(data, at, value);
    return data;
  };
  auto byte = [](std::vector<uint8_t> data, size_t at, uint8_t value) {
    data[at] = value;
    return data;
  };
  // A table entry keeps the glyph width in its top 8 bits and the bitmap offset in the low 24. The
  // entry of 'A' is at 56 and that of 'B' at 60.
  size_t table = 56;
  // Some values are picked to get past a careless check. A count of 0x40000001 times 4 bytes is
  // 0x100000004, which is just 4 in 32 bits. First code 0xFFFF with two glyphs ends at 0x10000,
  // one past 16 bits. A glyph 200 wide needs 25 bytes a row, far more than the tiny bitmaps hold.
  struct Case {
    const char* what;
    std::vector<uint8_t> data;
  } cases[] = {
      {"empty", {}},
      {"height 0", byte(good, 1, 0)},
      {"glyph table past the end", changed(good, 16, static_cast<uint32_t>(good.size()) + 1)},
      {"glyph table inside the header", changed(good, 16, 20)},
      {"glyph table cut by the end", changed(good, 16, static_cast<uint32_t>(good.size()) - 4)},
      {"count past the table", changed(good, 8, 1000)},
      {"count that wraps the table size", changed(good, 8, 0x40000001)},
      {"codes past 16 bits", changed(changed(good, 12, 0xFFFF), 8, 2)},
      {"bitmaps past the end", changed(good, 20, static_cast<uint32_t>(good.size()) + 1)},
      {"glyph offset past the bitmaps", changed(good, table, 2u << 24 | 0xFFFFFF)},
      {"glyph width past the bitmaps", changed(good, table + 4, 200u << 24 | 6)},
      {"file record longer than the data", changed(file, 12, static_cast<uint32_t>(file.size()) + 1)},
      {"file record shorter than its name", changed(file, 12, 40)},
      {"file name field past the record", byte(file, 16, 255)},
      {"extra block past the record", changed(byte(file, 17, 0x40), 44, 0x7FFFFFFF)},
      {"extra block length cut", byte(std::vector<uint8_t>(file.begin(), file.begin() + 36), 17, 0x40)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_FALSE(parses(c.data));
  }
  // Cut at every byte of both headers: never a font, never a read past the cut.
  for (size_t cut = 0; cut < 56; ++cut) {
    SCOPED_TRACE(cut);
    EXPECT_FALSE(parses(std::vector<uint8_t>(good.begin(), good.begin() + cut)));
  }
  // 44 bytes of record header and padded name, then the 56-byte font header.
  for (size_t cut = 0; cut < 44 + 56; ++cut) {
    SCOPED_TRACE(cut);
    std::vector<uint8_t> cut_file(file.begin(), file.begin() + cut);
    // The record length is set to the cut, or the mismatch alone would refuse the data and the
    // checks behind it would not be reached. The field is at 12 to 15, so it exists from 16 bytes
    // on.
    if (cut >= 16) put32(cut_file, 12, static_cast<uint32_t>(cut));
    EXPECT_FALSE(parses(cut_file));
  }
}

TEST(CmfParse, LeavesTheFontAsItWasOnFailure) {
  std::vector<uint8_t> data = build_cmf(tiny_font());  // the font reads it in place
  Font font;
  ASSERT_TRUE(parses(data, &font));
  // The temporary vector is gone after this line. The font must still point into data, not into
  // these three bytes.
  EXPECT_FALSE(parses({1, 2, 3}, &font));
  EXPECT_EQ(font.name(), "Tiny");
  EXPECT_EQ(font.advance('B'), 3);
}

TEST(CmfMetrics, PointSizeRule) {
  // Below version 3 the leading is ignored: height 11 with leading 2 gives size 11. From version 3
  // it is added, 11 + 2 = 13, and the glyphs are drawn 2 rows lower.
  struct Case {
    uint8_t version, height, leading;
    int size, draw_offset;
  } cases[] = {{0, 11, 2, 11, 0}, {2, 11, 2, 11, 0}, {3, 11, 2, 13, 2}, {4, 14, 0, 14, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.version));
    FontSpec recipe = tiny_font();
    recipe.version = c.version;
    recipe.height = c.height;
    recipe.leading = c.leading;
    // The tiny glyphs have 3 rows and would not fit the new heights.
    recipe.glyphs.clear();
    std::vector<uint8_t> data = build_cmf(recipe);
    Font font;
    ASSERT_TRUE(parses(data, &font));
    EXPECT_EQ(font.size(), c.size);
    EXPECT_EQ(font.draw_offset(), c.draw_offset);
  }
}

TEST(CmfText, FontCodesOfNarrowAndWideCharacters) {
  FontSpec recipe = tiny_font();
  recipe.first = 0x20;
  recipe.count = 0x80;  // 0x20..0x9F
  recipe.glyphs = {{0x91, {"#", "#", "#"}}, {0x85, {"##", "..", "##"}}};
  std::vector<uint8_t> data = build_cmf(recipe);
  Font font;
  ASSERT_TRUE(parses(data, &font));
  // Wide characters go through Windows-1252, so U+2018 becomes 0x91 and U+20AC becomes 0x80. The
  // result is -1 for codes just outside the font (0x1F below, 0xA0 above) and for characters the
  // code page lacks, such as U+4E00.
  struct Case {
    uint16_t c;
    long code;
  } wide[] = {{0x41, 0x41},   {0x2018, 0x91}, {0x2026, 0x85}, {0x0152, 0x8C},
              {0x20AC, 0x80}, {0x1F, -1},     {0xA0, -1},     {0x4E00, -1}};
  for (const Case& c : wide) {
    SCOPED_TRACE(c.c);
    EXPECT_EQ(font_code(font, c.c), c.code);
  }
  // Narrow characters are taken as font codes as they stand, with just the range check.
  EXPECT_EQ(font_code(font, uint8_t{0x1F}), -1);
  EXPECT_EQ(font_code(font, uint8_t{0x91}), 0x91);

  recipe.count = 0x60;  // 0x20..0x7F: the mapped bytes lie outside
  recipe.glyphs.clear();
  // Assigning to data changes the bytes the font reads, so the font is parsed again before its
  // next use.
  data = build_cmf(recipe);
  ASSERT_TRUE(parses(data, &font));
  EXPECT_EQ(font_code(font, uint16_t{0x2018}), -1);
}

TEST(CmfText, MeasuresOnlyCharactersTheFontShows) {
  std::vector<uint8_t> data = build_cmf(tiny_font());
  Font font;
  ASSERT_TRUE(parses(data, &font));
  // "ACB" is 2 + 0 + 3, as 'C' has no glyph. In "a\tB" the first two characters lie outside 'A' to
  // 'C' and add nothing.
  struct Case {
    const char* text;
    long width;
  } cases[] = {{"", 0}, {"A", 2}, {"AB", 5}, {"ACB", 5}, {"a\tB", 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    std::string text = c.text;
    EXPECT_EQ(measure(font, reinterpret_cast<const uint8_t*>(text.data()), text.size()), c.width);
    // Each char is widened to the same code, so the 8-bit and 16-bit overloads must agree.
    std::u16string wide(text.begin(), text.end());
    EXPECT_EQ(measure(font, reinterpret_cast<const uint16_t*>(wide.data()), wide.size()), c.width);
  }
}

// The leftmost pixel is the highest bit of a byte: x = 4 tests 0x08 in the first byte of the row.
bool strip_pixel(const GlyphStrip& strip, int x, int y) {
  return strip.bits[static_cast<size_t>(y) * strip.stride + x / 8] & (0x80 >> (x % 8));
}

TEST(CmfStrip, HoldsEveryGlyphSideBySide) {
  std::vector<uint8_t> data = build_cmf(tiny_font());
  Font font;
  ASSERT_TRUE(parses(data, &font));
  GlyphStrip strip;
  ASSERT_TRUE(build_strip(font, &strip));
  // 'A' takes columns 0 and 1, 'B' 2 to 4. The empty 'C' still gets a start, 5, so x can be
  // indexed by code minus first. Five pixels need one byte, rounded up to a stride of 4.
  EXPECT_EQ(strip.width, 5);
  EXPECT_EQ(strip.stride, 4);
  EXPECT_EQ(strip.x, (std::basic_string<uint16_t>{0, 2, 5}));
  const char* rows[] = {"#.###", "##..#", "#.#.."};
  for (int y = 0; y < 3; ++y) {
    for (int x = 0; x < 5; ++x) EXPECT_EQ(strip_pixel(strip, x, y), rows[y][x] == '#') << x << "," << y;
  }
}

TEST(CmfStrip, StrideAndTheWidthLimit) {
  // Rows are padded to 4 bytes: 32 pixels fit in 4, while 33 need 5 and so take 8. 128 glyphs of
  // 255 make 32,640 pixels and are built; one more makes 32,895 and is refused.
  struct Case {
    int glyph_width, glyphs;
    bool built;
    int stride;
  } cases[] = {{32, 1, true, 4}, {33, 1, true, 8}, {255, 128, true, 4080}, {255, 129, false, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.glyphs * c.glyph_width);
    FontSpec recipe;
    recipe.height = 1;
    recipe.first = 0;
    recipe.count = c.glyphs;
    for (int i = 0; i < c.glyphs; ++i)
      recipe.glyphs.push_back({static_cast<uint32_t>(i), {std::string(c.glyph_width, '#')}});
    std::vector<uint8_t> data = build_cmf(recipe);
    Font font;
    ASSERT_TRUE(parses(data, &font));
    GlyphStrip strip;
    EXPECT_EQ(build_strip(font, &strip), c.built);
    if (c.built) EXPECT_EQ(strip.stride, c.stride);
  }
}

// A font of one glyph 'A', 10 wide and two rows high, with stray bits an untrusted file
// may leave in the unused end of each row.
std::vector<uint8_t> wide_glyph_font(const char* (&rows)[2]) {
  FontSpec recipe;
  recipe.height = 2;
  recipe.count = 1;
  recipe.glyphs.push_back({'A', {rows[0], rows[1]}});
  std::vector<uint8_t> data = build_cmf(recipe);
  // The bitmaps start at 60, after the 56-byte header and one table entry. Each row has two bytes,
  // so the second bytes are at 61 and 63; columns 8 and 9 use their top two bits.
  data[56 + 4 + 1] |= 0x3F;  // the unused low bits of each row's second byte
  data[56 + 4 + 3] |= 0x3F;
  return data;
}

// Text is laid into one monochrome mask for a single blit: a glyph lands at any bit
// offset, keeps what is there, and carries nothing past its width, not even stray bits
// an untrusted file left in the unused end of a row.
TEST(CmfMask, LaysGlyphsAtAnyBitOffset) {
  const char* rows[] = {"#.#.#.#..#", "##########"};
  std::vector<uint8_t> data = wide_glyph_font(rows);
  Font font;
  ASSERT_TRUE(parses(data, &font));
  constexpr long kStride = 4;
  // 8 is byte-aligned and the others are not. At 22 the glyph ends at pixel 31, so a bit carried
  // past its width would land in the next row, or after the last row in the spare byte.
  for (int x : {0, 3, 8, 13, 22}) {
    SCOPED_TRACE(x);
    std::vector<uint8_t> mask(kStride * 2 + 1, 0);
    mask[kStride - 1] = mask[2 * kStride - 1] = 0x01;  // ink already at pixel 31 of both rows
    lay_glyph(font.glyph('A'), 2, x, mask.data(), kStride);
    for (int y = 0; y < 2; ++y) {
      for (int px = 0; px < 32; ++px) {
        bool ink = px == 31 || (px >= x && px < x + 10 && rows[y][px - x] == '#');
        EXPECT_EQ((mask[y * kStride + px / 8] & (0x80 >> (px % 8))) != 0, ink) << px << "," << y;
      }
    }
    EXPECT_EQ(mask[2 * kStride], 0) << "nothing past the last row";
  }
}

// A small 32 or 24 bit buffer filled with a background, with the glyph drawn into it.
struct Buffer {
  int width, height, bpp;
  bool bottom_up;
  std::vector<uint8_t> bytes;
  Buffer(int w, int h, int b, bool up)
      : width(w), height(h), bpp(b), bottom_up(up), bytes(static_cast<size_t>(w * h * b), 0x11) {}
  // The target points into bytes, so it must not outlive the buffer. Bottom-up, the top row is the
  // last one in memory and the pitch is negative, so adding the pitch moves down the picture in
  // both layouts.
  PixelTarget target(int left, int top, int right, int bottom) {
    PixelTarget t;
    long stride = static_cast<long>(width) * bpp;
    t.top_row = bottom_up ? bytes.data() + (height - 1) * stride : bytes.data();
    t.pitch = bottom_up ? -stride : stride;
    t.bytes_per_pixel = bpp;
    t.clip_left = left, t.clip_top = top, t.clip_right = right, t.clip_bottom = bottom;
    return t;
  }
  // The colour 0xAA2233 is stored lowest byte first. The fourth byte of a 32-bit pixel is not
  // looked at.
  bool ink(int x, int y) const {
    int row = bottom_up ? height - 1 - y : y;
    const uint8_t* p = &bytes[static_cast<size_t>((row * width + x) * bpp)];
    return p[0] == 0x33 && p[1] == 0x22 && p[2] == 0xAA;
  }
};

TEST(CmfDraw, WritesInkPixelsInsideTheClipOnly) {
  std::vector<uint8_t> data = build_cmf(tiny_font());
  Font font;
  ASSERT_TRUE(parses(data, &font));
  Glyph b = font.glyph('B');  // "###", "..#", "#.."
  // The clip's right and bottom edges are exclusive. With 'B' at 2,2 and a clip ending at 4,3,
  // just columns 2 and 3 of its top row remain.
  struct Case {
    const char* what;
    int bpp;
    bool bottom_up;
    int x, y, left, top, right, bottom;
    std::vector<std::string> expected;  // the 5 by 4 buffer afterwards
  } cases[] = {
      {"whole glyph", 4, false, 1, 0, 0, 0, 5, 4, {".###.", "...#.", ".#...", "....."}},
      {"24-bit bottom-up", 3, true, 1, 1, 0, 0, 5, 4, {".....", ".###.", "...#.", ".#..."}},
      {"clipped left and top", 4, false, 1, 0, 2, 1, 5, 4, {".....", "...#.", ".....", "....."}},
      {"clipped right and bottom", 4, false, 2, 2, 0, 0, 4, 3, {".....", ".....", "..##.", "....."}},
      {"partly left of the buffer", 4, false, -1, 0, 0, 0, 5, 4, {"##...", ".#...", ".....", "....."}},
      {"wholly outside", 4, false, 6, 0, 0, 0, 5, 4, {".....", ".....", ".....", "....."}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Buffer buffer(5, 4, c.bpp, c.bottom_up);
    draw_glyph(b, font.height(), c.x, c.y, buffer.target(c.left, c.top, c.right, c.bottom), 0xAA2233);
    for (int y = 0; y < 4; ++y) {
      std::string row;
      for (int x = 0; x < 5; ++x) row += buffer.ink(x, y) ? '#' : '.';
      EXPECT_EQ(row, c.expected[y]) << "row " << y;
    }
  }
}

// A clip edge may fall on any column of a glyph wider than one byte, and stray bits an
// untrusted file left past the glyph's width must not be drawn: by the clipped writer, and
// by a text writer through the ink list (glyphs wholly inside the clip), without one (a
// font of too many glyph pixels) and with one that belongs to another font.
TEST(CmfDraw, WideGlyphsClippedAtEveryColumn) {
  const char* rows[] = {"#.#.#.#..#", "##.#######"};
  std::vector<uint8_t> data = wide_glyph_font(rows);
  Font font, tiny;
  ASSERT_TRUE(parses(data, &font));
  std::vector<uint8_t> tiny_data = build_cmf(tiny_font());
  ASSERT_TRUE(parses(tiny_data, &tiny));
  GlyphInk ink, foreign;
  ASSERT_TRUE(build_ink(font, &ink));
  ASSERT_TRUE(build_ink(tiny, &foreign));
  // The rows hold 5 and 9 ink pixels. Counting the six stray bits of each row as well would give
  // 26.
  EXPECT_EQ(ink.rows.size(), 14u) << "only the ink inside the width";
  enum Way { kClipped, kInkList, kNoList, kForeignList };
  constexpr int kWide = 16;
  for (Way way : {kClipped, kInkList, kNoList, kForeignList}) {
    for (int bpp : {4, 3}) {
      for (int x : {-3, 0, 5, 8}) {
        for (int left = 0; left <= kWide; ++left) {
          // Starting at left includes clips of no width, where nothing may be drawn.
          for (int right = left; right <= kWide; ++right) {
            for (int top : {0, 1}) {
              Buffer buffer(kWide, 2, bpp, false);
              PixelTarget target = buffer.target(left, top, right, 2);
              if (way == kClipped) {
                draw_glyph(font.glyph('A'), 2, x, 0, target, 0xAA2233);
              } else {
                // The list of the tiny font does not describe this glyph, so the writer has to
                // produce the same pixels as with no list.
                const GlyphInk* list = way == kInkList ? &ink : way == kForeignList ? &foreign : nullptr;
                TextWriter(font, list, 0, target, 0xAA2233).draw(font.glyph('A'), x);
              }
              for (int y = 0; y < 2; ++y) {
                for (int px = 0; px < kWide; ++px) {
                  bool ink_here =
                      px >= left && px < right && y >= top && px >= x && px < x + 10 && rows[y][px - x] == '#';
                  // ASSERT stops at the first wrong pixel, which keeps one fault from being
                  // reported for thousands of combinations.
                  ASSERT_EQ(buffer.ink(px, y), ink_here)
                      << "way " << way << " bpp " << bpp << " x " << x << " clip " << left << "-" << right << "," << top
                      << " pixel " << px << "," << y;
                }
              }
            }
          }
        }
      }
    }
  }
}

// Glyphs of untrusted data may all name the same bitmap: a small file then names more glyph
// pixels than the list may take, and the list is not made.
TEST(CmfDraw, NoInkListForFontsOfTooManyPixels) {
  FontSpec recipe;
  recipe.height = 255;
  recipe.count = 17;
  recipe.glyphs.push_back({'A', std::vector<std::string>(255, std::string(255, '#'))});
  std::vector<uint8_t> data = build_cmf(recipe);
  // Width 255 and offset 0, where the bitmap of 'A' starts. The 17 glyphs then name 17 x 255 x 255
  // = 1,105,425 pixels, while the bitmaps take 32 x 255 = 8,160 bytes.
  for (uint32_t i = 1; i < 17; ++i) put32(data, 56 + 4 * i, uint32_t{255} << 24);  // each at the bitmap of 'A'
  Font font;
  ASSERT_TRUE(parses(data, &font));
  // Makes sure the patched entries are in effect up to the last glyph, so the refusal below is due
  // to the pixel count.
  ASSERT_EQ(font.advance('A' + 16), 255);
  GlyphInk ink;
  EXPECT_FALSE(build_ink(font, &ink));
  EXPECT_TRUE(ink.start.empty());
}

}  // namespace
}  // namespace kz::cmf
