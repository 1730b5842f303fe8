/*
 * Draws the same line of text onto a device context in several ways, so that their speed and
 * pixels can be compared. The constructor turns the text into a list of glyphs with their places
 * in a monochrome strip of the font, and uploads that strip once. The per-glyph methods walk the
 * list and blit from the strip, moving x on by each glyph's width, while line_mask composes the
 * line from the glyphs' own bits and blits once. The drawing methods leave the colours they set in
 * the caller's context.
 */
#include "bench/fonts/glyph_blits.h"

#include <cstring>

namespace kzbench {

namespace {

constexpr DWORD kKeepWhereClear = 0x00AA0029;  // the destination, for MaskBlt's background

// BITMAPINFO declares one colour entry but a 1-bit bitmap needs two, so this struct adds the
// second and is cast where GDI wants a BITMAPINFO.
struct MonoInfo {
  BITMAPINFOHEADER header;
  RGBQUAD colors[2];
};

// The negative height puts the top row first. Entry 0 stays black from the zero initialisation, so
// 1 bits are white.
MonoInfo mono_info(int width, int height) {
  MonoInfo info = {};
  info.header.biSize = sizeof(BITMAPINFOHEADER);
  info.header.biWidth = width;
  info.header.biHeight = -height;
  info.header.biPlanes = 1;
  info.header.biBitCount = 1;
  info.colors[1] = {0xFF, 0xFF, 0xFF, 0};
  return info;
}

// Rows are padded to 4 bytes: a width of 32 takes 4 bytes, 33 takes 8.
long mono_stride(int width) { return (width + 31) / 32 * 4; }

}  // namespace

// Keeps a reference to the font, which must outlive this object. Characters with a negative code
// and glyphs of zero width are dropped and add nothing to the line.
GlyphBlits::GlyphBlits(const kz::cmf::Font& font, const wchar_t* text, int length) : font_(font) {
  kz::cmf::GlyphStrip strip;
  kz::cmf::build_strip(font, &strip);
  for (int i = 0; i < length; ++i) {
    long code = kz::cmf::font_code(font, static_cast<uint16_t>(text[i]));
    if (code < 0) continue;
    uint32_t index = static_cast<uint32_t>(code) - font.first();
    kz::cmf::Glyph glyph = font.glyph_at(index);
    if (glyph.width == 0) continue;
    glyphs_.push_back({glyph, strip.x[index]});
    width_ += glyph.width;
  }
  strip_ = CreateBitmap(strip.width, font.height(), 1, 1, nullptr);
  MonoInfo info = mono_info(strip.width, font.height());
  HDC screen = GetDC(nullptr);
  // SetDIBits needs a bitmap that is not selected into a context, so the strip is filled before it
  // goes into memory_.
  SetDIBits(screen, strip_, 0, font.height(), strip.bits.data(), reinterpret_cast<BITMAPINFO*>(&info), DIB_RGB_COLORS);
  memory_ = CreateCompatibleDC(screen);
  saved_ = SelectObject(memory_, strip_);
  MonoInfo line = mono_info(width_, font.height());
  void* bits = nullptr;
  kept_ = CreateDIBSection(screen, reinterpret_cast<BITMAPINFO*>(&line), DIB_RGB_COLORS, &bits, nullptr, 0);
  kept_bits_ = static_cast<uint8_t*>(bits);
  kept_dc_ = CreateCompatibleDC(screen);
  kept_saved_ = SelectObject(kept_dc_, kept_);
  ReleaseDC(nullptr, screen);
}

GlyphBlits::~GlyphBlits() {
  SelectObject(kept_dc_, kept_saved_);
  DeleteDC(kept_dc_);
  DeleteObject(kept_);
  SelectObject(memory_, saved_);
  DeleteDC(memory_);
  DeleteObject(strip_);
}

// The AND blit blackens the ink and keeps the rest, where the source reads white. The OR blit then
// adds the pen to the black and nothing elsewhere: under ink, 0x123456 becomes 0 and then the pen.
void GlyphBlits::two_blits(HDC dc, int x, int y, COLORREF pen) {
  int h = height();
  for (const Placed& p : glyphs_) {
    SetTextColor(dc, RGB(255, 255, 255));
    SetBkColor(dc, RGB(0, 0, 0));
    BitBlt(dc, x, y, p.glyph.width, h, memory_, p.strip_x, 0, SRCAND);
    SetTextColor(dc, RGB(0, 0, 0));
    SetBkColor(dc, pen);
    BitBlt(dc, x, y, p.glyph.width, h, memory_, p.strip_x, 0, SRCPAINT);
    x += p.glyph.width;
  }
}

// Any rop other than 0x00E20746 gets the colours for 0x00B8074A, which takes the brush where the
// source is black and the destination where it is white.
void GlyphBlits::brush_rop(HDC dc, int x, int y, COLORREF pen, DWORD rop) {
  // A monochrome source reads 0 as the text colour and 1 (ink) as the background colour.
  bool ink_shows_brush = rop == 0x00E20746;
  SetTextColor(dc, ink_shows_brush ? RGB(0, 0, 0) : RGB(255, 255, 255));
  SetBkColor(dc, ink_shows_brush ? RGB(255, 255, 255) : RGB(0, 0, 0));
  HBRUSH brush = CreateSolidBrush(pen);
  HGDIOBJ old = SelectObject(dc, brush);
  int h = height();
  for (const Placed& p : glyphs_) {
    BitBlt(dc, x, y, p.glyph.width, h, memory_, p.strip_x, 0, rop);
    x += p.glyph.width;
  }
  SelectObject(dc, old);
  DeleteObject(brush);
}

void GlyphBlits::mask_blt(HDC dc, int x, int y, COLORREF pen) {
  SetBkColor(dc, pen);
  int h = height();
  for (const Placed& p : glyphs_) {
    // The strip is both source and mask: 1 bits copy the source, which reads as the pen there, and
    // 0 bits keep the destination, so the text colour needs no setting.
    MaskBlt(dc, x, y, p.glyph.width, h, memory_, p.strip_x, 0, strip_, p.strip_x, 0,
            MAKEROP4(SRCCOPY, kKeepWhereClear));
    x += p.glyph.width;
  }
}

void GlyphBlits::transparent_blt(HDC dc, int x, int y, COLORREF pen) {
  COLORREF clear = pen ^ 0xFFFFFF;  // differs from the pen in every channel's top bit
  SetBkColor(dc, pen);
  SetTextColor(dc, clear);
  int h = height();
  for (const Placed& p : glyphs_) {
    // Clear bits read as the one colour that is skipped. A pen of 0x804020 gives 0x7FBFDF, so ink
    // can never match it.
    TransparentBlt(dc, x, y, p.glyph.width, h, memory_, p.strip_x, 0, p.glyph.width, h, clear);
    x += p.glyph.width;
  }
}

void GlyphBlits::lay_out_line(uint8_t* bits, long stride) const {
  int h = height();
  std::memset(bits, 0, static_cast<size_t>(stride) * h);
  int x = 0;
  for (const Placed& p : glyphs_) {
    for (int row = 0; row < h; ++row) {
      const uint8_t* source = p.glyph.bits + static_cast<size_t>(row) * p.glyph.row_bytes;
      uint8_t* target = bits + static_cast<long>(row) * stride;
      for (int col = 0; col < p.glyph.width; ++col) {
        // Glyphs may start in mid-byte, so each bit is moved singly: column 3 at x = 10 is read
        // with mask 0x10 and lands in byte 1 with mask 0x04. Bits are only ORed in, which is why
        // the buffer is cleared first.
        if (source[col >> 3] & (0x80 >> (col & 7))) target[(x + col) >> 3] |= 0x80 >> ((x + col) & 7);
      }
    }
    x += p.glyph.width;
  }
}

// Both modes lay the line out anew on each call; they differ only in whether the section and its
// context are also made and deleted.
void GlyphBlits::line_mask(HDC dc, int x, int y, COLORREF pen, bool kept_mask) {
  int h = height();
  HDC source = kept_dc_;
  HBITMAP made = nullptr;
  HGDIOBJ saved = nullptr;
  uint8_t* bits = kept_bits_;
  if (kept_mask) {
    GdiFlush();  // the last blit from the section has read it
  } else {
    MonoInfo info = mono_info(width_, h);
    void* fresh = nullptr;
    made = CreateDIBSection(dc, reinterpret_cast<BITMAPINFO*>(&info), DIB_RGB_COLORS, &fresh, nullptr, 0);
    source = CreateCompatibleDC(dc);
    saved = SelectObject(source, made);
    bits = static_cast<uint8_t*>(fresh);
  }
  lay_out_line(bits, mono_stride(width_));
  SetTextColor(dc, RGB(0, 0, 0));
  SetBkColor(dc, RGB(255, 255, 255));
  HBRUSH brush = CreateSolidBrush(pen);
  HGDIOBJ old = SelectObject(dc, brush);
  BitBlt(dc, x, y, width_, h, source, 0, 0, 0x00E20746);
  SelectObject(dc, old);
  DeleteObject(brush);
  if (!kept_mask) {
    SelectObject(source, saved);
    DeleteDC(source);
    DeleteObject(made);
  }
}

}  // namespace kzbench
