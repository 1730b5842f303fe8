/*
 * Checks a CMF bitmap font in place and draws its one-bit glyphs into strips, masks and pixel
 * buffers. Font::parse tests the table and bitmap ranges once and glyph_at relies on that, so the
 * caller's bytes must stay alive and unchanged while a Font or Glyph made from them is in use. A
 * character passes through font_code to a code and through glyph to its bitmap, whose rows the
 * drawing functions walk. build_ink lists the set pixels ahead of time, which lets TextWriter skip
 * the bit and clip tests.
 */
#include "fonts/cmf/cmf_font.h"

#include <algorithm>
#include <cstring>

namespace kz::cmf {

namespace {

// Reads little-endian byte by byte, so p needs no alignment: the bytes 34 12 00 00 (hex) give
// 0x1234.
uint32_t read32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
         static_cast<uint32_t>(p[3]) << 24;
}

// Where the CMF data of a FILE record starts; 0 when the record's fields do not fit.
size_t skip_file_record(const uint8_t* data, size_t size) {
  // A real start is at least kFileHeaderSize, which leaves 0 free to mean failure.
  if (size < kFileHeaderSize) return 0;
  size_t total = read32(data + 12);
  if (total > size) return 0;  // a record cut short
  size_t at = kFileHeaderSize + data[16];
  // This bit marks an extra block to skip, a 32-bit length and then that many bytes. With data[16]
  // = 10 and a block of 20 bytes, the start moves from 46 to 46 + 4 + 20 = 70.
  if (data[17] & 0x40) {
    if (at + 4 > total) return 0;
    size_t block = read32(data + at);
    // Compared by subtraction, which the check above keeps from wrapping; at + 4 + block could
    // overflow a 32-bit size_t.
    if (block > total - at - 4) return 0;
    at += 4 + block;
  }
  return at <= total ? at : 0;
}

// Windows-1252 0x80-0x9F as Unicode; 0 where the code page has no character.
constexpr uint16_t kCp1252High[32] = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                      0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
                                      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                      0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

}  // namespace

bool Font::parse(const uint8_t* data, size_t size, Font* out) {
  if (!data || !out) return false;
  size_t start = 0;
  if (size >= 4 && std::memcmp(data, "FILE", 4) == 0) {
    start = skip_file_record(data, size);
    if (start == 0) return false;
    // Bytes after the record are ignored. The start is never past the record's total, so size -
    // start below cannot wrap.
    size = std::min(size, static_cast<size_t>(read32(data + 12)));
  }
  const uint8_t* cmf = data + start;
  size_t length = size - start;
  if (length < kHeaderSize) return false;
  Font font;
  font.version_ = cmf[0];
  font.height_ = cmf[1];
  font.leading_ = cmf[2];
  font.style_ = cmf[4];
  font.count_ = read32(cmf + 8);
  // The mask keeps first_ at 0xFFFF or less, so 0x10000 - first_ below is at least 1.
  font.first_ = read32(cmf + 12) & 0xFFFF;
  size_t table = read32(cmf + 16);
  size_t bitmaps = read32(cmf + 20);
  if (font.height_ == 0) return false;
  if (font.count_ > 0x10000 - font.first_) return false;  // codes are 16-bit
  // Dividing the room by 4 avoids multiplying a count taken from the data.
  if (table < kHeaderSize || table > length || (length - table) / 4 < font.count_) return false;
  if (bitmaps > length) return false;
  size_t bitmap_bytes = length - bitmaps;
  const uint8_t* entries = cmf + table;
  for (uint32_t i = 0; i < font.count_; ++i) {
    uint32_t entry = read32(entries + 4 * i);
    size_t width = entry >> 24, offset = entry & 0xFFFFFF;
    // An entry without width has no bitmap, so its offset is not checked; glyph_at returns no bits
    // for it.
    if (width == 0) continue;
    // Rows are padded to whole bytes: a glyph 10 wide in a font 12 high takes 2 * 12 = 24 bytes.
    size_t bytes = (width + 7) / 8 * font.height_;
    if (offset > bitmap_bytes || bytes > bitmap_bytes - offset) return false;
  }
  // The name fills bytes 24 to 55, inside the header whose length was checked, and may lack a
  // terminator.
  const char* name = reinterpret_cast<const char*>(cmf + 24);
  font.name_.assign(name, strnlen(name, 32));
  font.table_ = entries;
  font.bitmaps_ = cmf + bitmaps;
  font.data_offset_ = start;
  *out = std::move(font);
  return true;
}

Glyph Font::glyph_at(uint32_t index) const {
  Glyph g;
  if (index >= count_) return g;
  uint32_t entry = read32(table_ + 4 * index);
  g.width = static_cast<int>(entry >> 24);
  if (g.width == 0) return g;
  g.row_bytes = (g.width + 7) / 8;
  g.bits = bitmaps_ + (entry & 0xFFFFFF);
  g.index = index;
  return g;
}

Glyph Font::glyph(uint32_t code) const { return covers(code) ? glyph_at(code - first_) : Glyph{}; }

long font_code(const Font& font, uint16_t c) {
  if (font.covers(c)) return c;
  // Below 0x100 there is no second code to try. This also keeps the zeros that mark gaps in the
  // table from matching a character.
  if (c < 0x100) return -1;
  for (uint32_t i = 0; i < 32; ++i) {
    // For example 0x20AC is entry 0 and becomes code 0x80, if the font covers that.
    if (kCp1252High[i] == c) return font.covers(0x80 + i) ? static_cast<long>(0x80 + i) : -1;
  }
  return -1;
}

bool build_strip(const Font& font, GlyphStrip* strip) {
  long total = 0;
  for (uint32_t i = 0; i < font.count(); ++i) total += font.glyph_at(i).width;
  // Keeps each glyph's x within the uint16_t that stores it.
  if (total > 32767) return false;
  GlyphStrip made;
  made.width = static_cast<int>(total);
  // Rounds rows up to 4 bytes: 32 pixels take 4 bytes, 33 take 8.
  made.stride = static_cast<int>((total + 31) / 32 * 4);
  made.bits.assign(static_cast<size_t>(made.stride) * font.height(), 0);
  made.x.resize(font.count());
  int x = 0;
  for (uint32_t i = 0; i < font.count(); ++i) {
    Glyph g = font.glyph_at(i);
    made.x[i] = static_cast<uint16_t>(x);
    for (int row = 0; row < font.height(); ++row) {
      const uint8_t* source = g.bits + static_cast<size_t>(row) * g.row_bytes;
      uint8_t* target = &made.bits[static_cast<size_t>(row) * made.stride];
      for (int col = 0; col < g.width; ++col) {
        if (source[col / 8] & (0x80 >> (col % 8)))
          target[(x + col) / 8] |= static_cast<uint8_t>(0x80 >> ((x + col) % 8));
      }
    }
    x += g.width;
  }
  *strip = std::move(made);
  return true;
}

void lay_glyph(const Glyph& glyph, int height, int x, uint8_t* mask, long stride) {
  if (glyph.width == 0 || x < 0) return;
  // A source byte can straddle two mask bytes: at x = 11 the shift is 3, and 0xFF adds 0x1F to
  // byte 1 and 0xE0 to byte 2.
  int shift = x & 7;
  // Keeps only the real pixels of the last byte: width 10 gives 0xC0, width 8 gives 0xFF.
  uint8_t last = static_cast<uint8_t>(0xFF << ((8 - glyph.width % 8) % 8));
  for (int row = 0; row < height; ++row) {
    const uint8_t* source = glyph.bits + static_cast<size_t>(row) * glyph.row_bytes;
    uint8_t* target = mask + static_cast<long>(row) * stride + (x >> 3);
    for (int k = 0; k < glyph.row_bytes; ++k) {
      uint8_t b = k + 1 == glyph.row_bytes ? source[k] & last : source[k];
      target[k] |= static_cast<uint8_t>(b >> shift);
      // Only ink reaches the next byte, so nothing is written past the glyph's pixels.
      if (uint8_t spill = static_cast<uint8_t>(b << (8 - shift)); shift && spill) target[k + 1] |= spill;
    }
  }
}

void draw_glyph(const Glyph& glyph, int height, int x, int y, const PixelTarget& t, uint32_t pixel) {
  if (glyph.width == 0) return;
  // Clips in glyph coordinates: with x = -3 and clip_left = 0 drawing starts at column 3.
  int col0 = std::max(0, t.clip_left - x), col1 = std::min(glyph.width, t.clip_right - x);
  int row0 = std::max(0, t.clip_top - y), row1 = std::min(height, t.clip_bottom - y);
  if (col0 >= col1 || row0 >= row1) return;
  // In memory a pixel is blue, green, red, the order that a little-endian copy of the 32-bit value
  // also gives.
  uint8_t b = static_cast<uint8_t>(pixel), g = static_cast<uint8_t>(pixel >> 8), r = static_cast<uint8_t>(pixel >> 16);
  for (int row = row0; row < row1; ++row) {
    const uint8_t* source = glyph.bits + static_cast<size_t>(row) * glyph.row_bytes;
    // Signed arithmetic, so a negative pitch walks a bottom-up buffer correctly.
    uint8_t* line = t.top_row + static_cast<long>(y + row) * t.pitch;
    for (int col = col0; col < col1; ++col) {
      if (!(source[col >> 3] & (0x80 >> (col & 7)))) continue;
      uint8_t* p = line + static_cast<long>(x + col) * t.bytes_per_pixel;
      if (t.bytes_per_pixel == 4) {
        std::memcpy(p, &pixel, 4);
      } else {
        p[0] = b;
        p[1] = g;
        p[2] = r;
      }
    }
  }
}

bool build_ink(const Font& font, GlyphInk* ink) {
  size_t area = 0;
  for (uint32_t i = 0; i < font.count(); ++i) {
    area += static_cast<size_t>(font.glyph_at(i).width) * font.height();
    // Tested before anything is listed, so an oversized font costs no allocation.
    if (area > kMaxInkArea) return false;
  }
  GlyphInk made;
  made.start.reserve(font.count() + 1);
  for (uint32_t i = 0; i < font.count(); ++i) {
    made.start.push_back(static_cast<uint32_t>(made.rows.size()));
    Glyph g = font.glyph_at(i);
    for (int row = 0; row < font.height() && g.width > 0; ++row) {
      const uint8_t* source = g.bits + static_cast<size_t>(row) * g.row_bytes;
      for (int col = 0; col < g.width; ++col) {
        if (!(source[col >> 3] & (0x80 >> (col & 7)))) continue;
        // A byte is enough for row and column, since height and width are each read from a single
        // byte.
        made.rows.push_back(static_cast<uint8_t>(row));
        made.cols.push_back(static_cast<uint8_t>(col));
      }
    }
  }
  // The closing entry gives the last glyph an end, so start holds count + 1 values.
  made.start.push_back(static_cast<uint32_t>(made.rows.size()));
  *ink = std::move(made);
  return true;
}

// An ink list whose size does not fit the font is dropped, which keeps index + 1 inside start.
// Only the size is compared, so the caller must pass ink built from this same font. The row test
// is done once because all glyphs share y.
TextWriter::TextWriter(const Font& font, const GlyphInk* ink, int y, const PixelTarget& target, uint32_t pixel)
    : ink_(ink && ink->start.size() == font.count() + 1 ? ink : nullptr),
      height_(font.height()),
      y_(y),
      rows_inside_(y >= target.clip_top && y + font.height() <= target.clip_bottom),
      target_(target),
      pixel_(pixel) {}

void TextWriter::draw(const Glyph& glyph, int x) const {
  const PixelTarget& t = target_;
  // A glyph that crosses the clip's edge needs the per-pixel limits of draw_glyph; the ink loops
  // below write without any.
  if (!ink_ || !rows_inside_ || x < t.clip_left || x + glyph.width > t.clip_right) {
    draw_glyph(glyph, height_, x, y_, t, pixel_);
    return;
  }
  uint8_t* origin = t.top_row + static_cast<long>(y_) * t.pitch;
  uint32_t first = ink_->start[glyph.index], end = ink_->start[glyph.index + 1];
  const uint8_t* rows = ink_->rows.data();
  const uint8_t* cols = ink_->cols.data();
  if (t.bytes_per_pixel == 4) {
    origin += static_cast<long>(x) * 4;
    for (uint32_t i = first; i < end; ++i) std::memcpy(origin + rows[i] * t.pitch + cols[i] * 4, &pixel_, 4);
  } else {
    origin += static_cast<long>(x) * 3;
    uint8_t rgb[3] = {static_cast<uint8_t>(pixel_), static_cast<uint8_t>(pixel_ >> 8),
                      static_cast<uint8_t>(pixel_ >> 16)};
    for (uint32_t i = first; i < end; ++i) std::memcpy(origin + rows[i] * t.pitch + cols[i] * 3, rgb, 3);
  }
}

}  // namespace kz::cmf
