/*
 * Builds font files in memory from glyphs drawn as rows of text. A recipe becomes a header, a
 * table of glyph entries and packed bitmaps, and that block can then be wrapped in an outer file
 * header with a name and optional extra data. Offsets inside the font count from its own start, so
 * wrapping does not disturb them.
 */
#include "tests/fonts/cmf/cmf_builder.h"

#include <cstring>

namespace kz::cmf::testing {

// Stores the low byte first, so 258 becomes 02 01 00 00. The four bytes must already exist in the
// vector.
void put32(std::vector<uint8_t>& data, size_t at, uint32_t value) {
  for (int i = 0; i < 4; ++i) data[at + i] = static_cast<uint8_t>(value >> (8 * i));
}

std::vector<uint8_t> build_cmf(const FontSpec& recipe) {
  std::vector<uint8_t> bitmaps;
  std::vector<uint32_t> entries(recipe.count, 0);
  for (const GlyphRows& glyph : recipe.glyphs) {
    if (glyph.rows.empty()) continue;
    uint32_t width = static_cast<uint32_t>(glyph.rows[0].size());
    // The width sits in the top 8 bits and the offset into the bitmaps in the low 24. The code
    // must lie within the recipe's range, as the index is not checked.
    entries[glyph.code - recipe.first] = width << 24 | static_cast<uint32_t>(bitmaps.size());
    for (const std::string& row : glyph.rows) {
      // Each row starts on a fresh byte with its leftmost pixel in the high bit, so "##" packs to
      // 0xC0. No row may be wider than the first, which sets the size.
      std::vector<uint8_t> bytes((width + 7) / 8, 0);
      for (size_t col = 0; col < row.size(); ++col) {
        if (row[col] == '#') bytes[col / 8] |= static_cast<uint8_t>(0x80 >> (col % 8));
      }
      bitmaps.insert(bitmaps.end(), bytes.begin(), bytes.end());
    }
  }
  std::vector<uint8_t> data(56 + 4 * entries.size(), 0);
  data[0] = recipe.version;
  data[1] = recipe.height;
  data[2] = recipe.leading;
  data[3] = 5;
  data[4] = recipe.style;
  put32(data, 8, recipe.count);
  put32(data, 12, recipe.first);
  put32(data, 16, 56);
  put32(data, 20, static_cast<uint32_t>(56 + 4 * entries.size()));
  // The name field spans bytes 24 to 55; a name of 32 characters fills it with no terminator.
  std::memcpy(&data[24], recipe.name.data(), std::min<size_t>(recipe.name.size(), 32));
  for (size_t i = 0; i < entries.size(); ++i) put32(data, 56 + 4 * i, entries[i]);
  data.insert(data.end(), bitmaps.begin(), bitmaps.end());
  return data;
}

std::vector<uint8_t> wrap_file(const std::vector<uint8_t>& cmf, const std::string& name,
                               const std::vector<uint8_t>* extra) {
  // Rounds the name and its terminator up to a multiple of 4: 5 characters need 6 bytes and get 8.
  size_t name_field = (name.size() + 1 + 3) / 4 * 4;
  std::vector<uint8_t> data(36 + name_field, 0);
  std::memcpy(data.data(), "FILE", 4);
  data[16] = static_cast<uint8_t>(name_field);
  data[17] = extra ? 0x40 : 0;
  data[18] = 1;
  std::memcpy(&data[36], name.data(), name.size());
  if (extra) {
    std::vector<uint8_t> length(4);
    put32(length, 0, static_cast<uint32_t>(extra->size()));
    data.insert(data.end(), length.begin(), length.end());
    data.insert(data.end(), extra->begin(), extra->end());
  }
  data.insert(data.end(), cmf.begin(), cmf.end());
  // The total length goes in last, once everything has been appended.
  put32(data, 12, static_cast<uint32_t>(data.size()));
  return data;
}

FontSpec tiny_font() {
  FontSpec recipe;
  recipe.glyphs = {{'A', {"#.", "##", "#."}}, {'B', {"###", "..#", "#.."}}, {'C', {}}};
  return recipe;
}

}  // namespace kz::cmf::testing
