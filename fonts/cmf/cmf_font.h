#pragma once
// A CMF bitmap font read in place from untrusted bytes: the optional FILE record,
// the header, the glyph table and the glyph bitmaps. Nothing is copied; parse
// checks every offset, count and glyph range against the data first, so the
// accessors never read outside it.
#include <cstddef>
#include <cstdint>
#include <string>

namespace kz::cmf {

constexpr uint8_t kStyleBold = 0x01;
constexpr uint8_t kStyleItalic = 0x02;
constexpr size_t kHeaderSize = 56;
constexpr size_t kFileHeaderSize = 36;

struct Glyph {
  int width = 0;                  // advance and bitmap width in pixels; 0 = no glyph
  int row_bytes = 0;              // ceil(width / 8)
  const uint8_t* bits = nullptr;  // height rows of row_bytes, most significant bit leftmost
  uint32_t index = 0;             // in the glyph table
};

class Font {
 public:
  // Reads data (a FILE record or bare CMF data). False, leaving out untouched, when
  // the data is not a font whose tables and bitmaps all lie inside it.
  static bool parse(const uint8_t* data, size_t size, Font* out);

  int version() const { return version_; }
  int height() const { return height_; }
  int leading() const { return leading_; }
  uint8_t style() const { return style_; }
  uint32_t first() const { return first_; }
  uint32_t count() const { return count_; }
  const std::string& name() const { return name_; }
  // Where the CMF data starts inside the bytes given to parse (past a FILE record).
  size_t data_offset() const { return data_offset_; }

  // The height of measured text: from version 3 on the extra leading is added.
  int size() const { return version_ >= 3 ? height_ + leading_ : height_; }
  // How far below the asked y the glyphs are drawn.
  int draw_offset() const { return version_ >= 3 ? leading_ : 0; }

  bool covers(uint32_t code) const { return code >= first_ && code - first_ < count_; }
  // The glyph of a character code (width 0 outside the font).
  Glyph glyph(uint32_t code) const;
  Glyph glyph_at(uint32_t index) const;
  int advance(uint32_t code) const { return glyph(code).width; }

 private:
  const uint8_t* table_ = nullptr;
  const uint8_t* bitmaps_ = nullptr;
  int version_ = 0, height_ = 0, leading_ = 0;
  uint8_t style_ = 0;
  uint32_t first_ = 0, count_ = 0;
  size_t data_offset_ = 0;
  std::string name_;
};

// The font code of a character of a 16-bit text: itself when the font has it,
// else its Windows-1252 byte for the code points that code page puts at 0x80-0x9F;
// -1 when the font has neither.
long font_code(const Font& font, uint16_t c);
inline long font_code(const Font& font, uint8_t c) { return font.covers(c) ? c : -1; }

// Calls f(glyph) for each character of text[0..n) the font can show; a character
// it cannot show is skipped without advancing.
template <class Char, class F>
void for_each_glyph(const Font& font, const Char* text, size_t n, F f) {
  for (size_t i = 0; i < n; ++i) {
    long code = font_code(font, text[i]);
    if (code >= 0) f(font.glyph(static_cast<uint32_t>(code)));
  }
}

template <class Char>
long measure(const Font& font, const Char* text, size_t n) {
  long width = 0;
  for_each_glyph(font, text, n, [&](const Glyph& g) { width += g.width; });
  return width;
}

// Every glyph side by side in table order, one bit per pixel, rows top to bottom.
struct GlyphStrip {
  int width = 0;
  int stride = 0;  // bytes per row: ceil(width / 8) rounded up to a multiple of 4
  std::basic_string<uint8_t> bits;
  std::basic_string<uint16_t> x;  // x of each glyph in the strip
};

// False (strip untouched) when the widths add up to more than 32767 pixels.
bool build_strip(const Font& font, GlyphStrip* strip);

// ORs the glyph's ink into a one-bit mask (rows of stride bytes, top to bottom, the
// leftmost pixel in the most significant bit) with its top left at (x, 0). The caller
// makes the mask at least x + glyph.width pixels wide and height rows high; bits past
// the glyph's width in its last byte of a row are not carried over.
void lay_glyph(const Glyph& glyph, int height, int x, uint8_t* mask, long stride);

// A 24 or 32 bit pixel buffer and the rectangle of it that may be written.
struct PixelTarget {
  uint8_t* top_row = nullptr;  // address of row 0
  long pitch = 0;              // bytes from one row to the next below it (negative when bottom-up)
  int bytes_per_pixel = 0;     // 3 or 4
  int clip_left = 0, clip_top = 0, clip_right = 0, clip_bottom = 0;  // right and bottom excluded
};

// Writes pixel (0x00RRGGBB) where the glyph has ink, the glyph's top left at (x, y),
// nothing outside the target's clip.
void draw_glyph(const Glyph& glyph, int height, int x, int y, const PixelTarget& target, uint32_t pixel);

// Every glyph's ink pixels, in table order, as (row, column) pairs: a glyph lying wholly
// inside the clip is then drawn by writing its ink and nothing else, with no bit tests
// and no clip tests, several times faster than testing every pixel of its bitmap.
struct GlyphInk {
  std::basic_string<uint32_t> start;  // glyph i's pairs are [start[i], start[i + 1])
  std::basic_string<uint8_t> rows, cols;
};

// Bounds the work and the list: glyphs of untrusted data may share their bitmaps, so a
// small file can name far more glyph pixels than it holds.
constexpr size_t kMaxInkArea = size_t{1} << 20;

// False (ink untouched) when the glyphs' width times height add up to more than kMaxInkArea.
bool build_ink(const Font& font, GlyphInk* ink);

// Draws the glyphs of one text at one y into a target: through the ink list where a glyph
// lies wholly inside the clip (the common case), else as draw_glyph does.
class TextWriter {
 public:
  // ink may be null (a font too large for one): every glyph is then drawn by draw_glyph.
  TextWriter(const Font& font, const GlyphInk* ink, int y, const PixelTarget& target, uint32_t pixel);
  void draw(const Glyph& glyph, int x) const;

 private:
  const GlyphInk* ink_;
  int height_, y_;
  bool rows_inside_;  // every row of the text lies inside the clip
  PixelTarget target_;
  uint32_t pixel_;
};

}  // namespace kz::cmf
