#pragma once
// Builds small CMF fonts for tests from glyphs drawn as text ('#' is ink).
#include <cstdint>
#include <string>
#include <vector>

namespace kz::cmf::testing {

struct GlyphRows {
  uint32_t code;
  std::vector<std::string> rows;  // height rows of equal length; an empty list is no glyph
};

struct FontSpec {
  uint8_t version = 2;
  uint8_t height = 3;
  uint8_t leading = 0;
  uint8_t style = 0;
  uint32_t first = 'A';
  uint32_t count = 3;
  std::string name = "Tiny";
  std::vector<GlyphRows> glyphs;
};

// Bare CMF data with the glyph table at 56 and the bitmaps right after it.
std::vector<uint8_t> build_cmf(const FontSpec& recipe);
// The same data inside a FILE record with the given name (padded to a multiple of 4)
// and, when extra is given, the optional block.
std::vector<uint8_t> wrap_file(const std::vector<uint8_t>& cmf, const std::string& name,
                               const std::vector<uint8_t>* extra = nullptr);

void put32(std::vector<uint8_t>& data, size_t at, uint32_t value);

// A 3-row font of 'A' (2 wide), 'B' (3 wide) and no 'C'.
FontSpec tiny_font();

}  // namespace kz::cmf::testing
