// The fonts made at build time have the metrics that laid-out forms rely on.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "fonts/cmf/cmf_font.h"

namespace kz::cmf {
namespace {

// A file that cannot be opened gives an empty vector, not an error, so callers have to check the
// parse before they index the bytes.
std::vector<uint8_t> read_font(const std::string& file) {
  std::ifstream in(std::string(KZ_BUILTIN_FONT_DIR) + "/" + file, std::ios::binary);
  return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

TEST(BuiltinFonts, HeaderFieldsOfEachFont) {
  struct Case {
    const char* file;
    int height;
    uint8_t style;
  } cases[] = {{"PALM_05.CMF", 11, 0}, {"PALM_05B.CMF", 11, kStyleBold}, {"PALM_07.CMF", 14, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    std::vector<uint8_t> data = read_font(c.file);
    Font font;
    ASSERT_TRUE(Font::parse(data.data(), data.size(), &font));
    // Guards the fixed 36 bytes in front of the file name, which the checks below index directly.
    ASSERT_GE(data.size(), 36u);
    EXPECT_EQ(std::string(data.begin(), data.begin() + 4), "FILE");
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&data[36])), c.file);
    // Byte 16 holds the length of the padded name field, so the font proper begins right after it.
    // For PALM_05.CMF, 11 characters and a terminator fill 12 bytes, which puts the version at
    // byte 48.
    EXPECT_EQ(data[36 + data[16]], 2) << "version";
    EXPECT_EQ(font.height(), c.height);
    EXPECT_EQ(font.size(), c.height);
    EXPECT_EQ(font.style(), c.style);
    EXPECT_EQ(font.name(), "KZPalm");
    EXPECT_EQ(font.first(), 9u);
    // Starting at 9, 247 codes run through 255, the last single-byte code.
    EXPECT_EQ(font.count(), 247u);
    for (uint32_t code = 32; code < 127; ++code) EXPECT_GT(font.advance(code), 0) << code;
    for (uint32_t code = 0xA1; code < 0x100; ++code) EXPECT_GT(font.advance(code), 0) << code;
    for (uint32_t code : {0x80u, 0x85u, 0x91u, 0x92u, 0x8Cu}) EXPECT_GT(font.advance(code), 0) << code;
  }
}

TEST(BuiltinFonts, RegularElevenPixelWidths) {
  std::vector<uint8_t> data = read_font("PALM_05.CMF");
  Font font;
  ASSERT_TRUE(Font::parse(data.data(), data.size(), &font));
  const uint8_t hi[] = {'H', 'i'};
  // H takes 6 of these 8 pixels, which leaves 2 for i.
  EXPECT_EQ(measure(font, hi, 2), 8);
  EXPECT_EQ(font.advance('H'), 6);
  EXPECT_EQ(font.advance(' '), 2);
  EXPECT_EQ(font.advance('W'), 8);
  // Code 8 lies just below the font's first code, 9, and so has no width.
  EXPECT_EQ(font.advance(8), 0);
}

}  // namespace
}  // namespace kz::cmf
