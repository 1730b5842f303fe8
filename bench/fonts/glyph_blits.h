#pragma once
// The ways of putting CMF glyphs from a monochrome strip onto a device that is not a
// DIB section (the screen, a window), each drawing one line of text in a pen colour
// and keeping the destination where the glyphs are clear.
#include <windows.h>

#include <vector>

#include "fonts/cmf/cmf_font.h"

namespace kzbench {

class GlyphBlits {
 public:
  GlyphBlits(const kz::cmf::Font& font, const wchar_t* text, int length);
  ~GlyphBlits();
  GlyphBlits(const GlyphBlits&) = delete;
  GlyphBlits& operator=(const GlyphBlits&) = delete;

  int width() const { return width_; }
  int height() const { return font_.height(); }

  // The reference: per glyph SRCAND then SRCPAINT, with the colours set for each.
  void two_blits(HDC dc, int x, int y, COLORREF pen);
  // Per glyph one BitBlt through a brush of the pen colour: 0x00E20746 (ink shows the
  // brush) or 0x00B8074A (clear shows the destination, colours swapped).
  void brush_rop(HDC dc, int x, int y, COLORREF pen, DWORD rop);
  void mask_blt(HDC dc, int x, int y, COLORREF pen);
  void transparent_blt(HDC dc, int x, int y, COLORREF pen);
  // The whole line's glyphs laid into one monochrome DIB section, then one BitBlt
  // 0x00E20746; kept_mask reuses one section, else it is made per line.
  void line_mask(HDC dc, int x, int y, COLORREF pen, bool kept_mask);

 private:
  struct Placed {
    kz::cmf::Glyph glyph;
    int strip_x;
  };
  void lay_out_line(uint8_t* bits, long stride) const;

  const kz::cmf::Font& font_;
  std::vector<Placed> glyphs_;
  int width_ = 0;
  HBITMAP strip_ = nullptr;
  HDC memory_ = nullptr;
  HGDIOBJ saved_ = nullptr;
  HBITMAP kept_ = nullptr;
  uint8_t* kept_bits_ = nullptr;
  HDC kept_dc_ = nullptr;
  HGDIOBJ kept_saved_ = nullptr;
};

}  // namespace kzbench
