#include "fonts/foundry/cmf_drawing.h"

#include <algorithm>

namespace kz {

namespace {

// +1 when row 0 of the bits is the top row, -1 when it is the bottom one, 0 when
// that cannot be told. GDI does not always report the sign of a DIB section's
// height, so one pixel inside the clip is changed in memory, read back through
// the device context and put back.
int row_order(HDC dc, uint8_t* bits, long stride, int height, int bytes_per_pixel, const RECT& clip) {
  for (int y = clip.top; y < clip.bottom && y < clip.top + 2; ++y) {
    if (2 * y + 1 == height) continue;  // the middle row lies in the same place either way
    uint8_t* top_down = bits + static_cast<long>(y) * stride + static_cast<long>(clip.left) * bytes_per_pixel;
    GdiFlush();
    COLORREF before = GetPixel(dc, clip.left, y);
    if (before == CLR_INVALID) return 0;
    uint8_t saved = *top_down;
    *top_down ^= 0xFF;
    COLORREF after = GetPixel(dc, clip.left, y);
    *top_down = saved;
    return after != before ? 1 : -1;
  }
  return 0;
}

// The bits of the DIB section selected into dc, when plain pixel writes give what
// GDI would: 24 or 32 bit RGB, no mapping, a rectangular clip.
bool direct_target(HDC dc, cmf::PixelTarget* target) {
  HGDIOBJ bitmap = GetCurrentObject(dc, OBJ_BITMAP);
  DIBSECTION dib = {};
  if (!bitmap || GetObjectW(bitmap, sizeof(dib), &dib) != sizeof(dib) || !dib.dsBm.bmBits) return false;
  int bpp = dib.dsBm.bmBitsPixel;
  if (bpp != 24 && bpp != 32) return false;
  if (dib.dsBmih.biCompression == BI_BITFIELDS &&
      (dib.dsBitfields[0] != 0xFF0000 || dib.dsBitfields[1] != 0xFF00 || dib.dsBitfields[2] != 0xFF)) {
    return false;
  }
  if (dib.dsBmih.biCompression != BI_RGB && dib.dsBmih.biCompression != BI_BITFIELDS) return false;
  POINT viewport = {}, window = {};
  GetViewportOrgEx(dc, &viewport);
  GetWindowOrgEx(dc, &window);
  if (GetMapMode(dc) != MM_TEXT || viewport.x || viewport.y || window.x || window.y) return false;
  int width = dib.dsBm.bmWidth, height = dib.dsBm.bmHeight;
  RECT clip = {0, 0, width, height};
  HRGN region = CreateRectRgn(0, 0, 0, 0);
  if (!region) return false;
  int has_region = GetClipRgn(dc, region);
  bool simple = true;
  if (has_region == 1) {
    RECT box;
    simple = GetRgnBox(region, &box) != COMPLEXREGION;
    IntersectRect(&clip, &clip, &box);
  }
  DeleteObject(region);
  if (has_region < 0 || !simple) return false;
  if (clip.left >= clip.right || clip.top >= clip.bottom) return false;
  long stride = dib.dsBm.bmWidthBytes;
  uint8_t* bits = static_cast<uint8_t*>(dib.dsBm.bmBits);
  int order = row_order(dc, bits, stride, height, bpp / 8, clip);
  if (order == 0) return false;
  bool bottom_up = order < 0;
  target->top_row = bottom_up ? bits + static_cast<long>(height - 1) * stride : bits;
  target->pitch = bottom_up ? -stride : stride;
  target->bytes_per_pixel = bpp / 8;
  target->clip_left = clip.left;
  target->clip_top = clip.top;
  target->clip_right = std::max(clip.left, clip.right);
  target->clip_bottom = std::max(clip.top, clip.bottom);
  return true;
}

bool palette_device(HDC dc) {
  HGDIOBJ bitmap = GetCurrentObject(dc, OBJ_BITMAP);
  BITMAP info = {};
  if (GetObjectType(dc) == OBJ_MEMDC && bitmap && GetObjectW(bitmap, sizeof(info), &info)) return info.bmBitsPixel <= 8;
  return GetDeviceCaps(dc, BITSPIXEL) <= 8;
}

// Each glyph that the canvas clip does not rule out, at its x, in text order.
template <class Draw>
void each_visible_glyph(const cmf::Font& font, const RECT& clip, int x, const TextRange& text, Draw draw) {
  text.visit([&](const auto* chars, size_t n) {
    for (size_t i = 0; i < n; ++i) {
      long code = cmf::font_code(font, chars[i]);
      if (code < 0) continue;
      uint32_t index = static_cast<uint32_t>(code) - font.first();
      cmf::Glyph glyph = font.glyph_at(index);
      if (x >= clip.right) return;
      if (x + glyph.width > clip.left && glyph.width > 0) draw(glyph, index, x);
      x += glyph.width;
    }
  });
}

}  // namespace

HRESULT draw_cmf_text(const LoadedCmf& loaded, const CanvasTarget& target, int x, int y, const TextRange& text,
                      GlyphPath path) {
  const cmf::Font& font = loaded.font;
  y += font.draw_offset();
  const RECT& clip = target.clip;
  if (x >= clip.right || y >= clip.bottom || y + font.height() <= clip.top || text.length == 0) return S_OK;
  HDC dc = target.dc;
  int height = font.height();
  cmf::PixelTarget pixels;
  if (path == GlyphPath::Automatic && direct_target(dc, &pixels)) {
    GdiFlush();
    uint32_t pixel = (target.pen & 0xFF) << 16 | (target.pen & 0xFF00) | (target.pen >> 16 & 0xFF);
    each_visible_glyph(font, clip, x, text, [&](const cmf::Glyph& glyph, uint32_t, int at) {
      cmf::draw_glyph(glyph, height, at, y, pixels, pixel);
    });
    return S_OK;
  }
  // Colour indices are not masks, so the blits below would not keep the destination
  // of a palette device: such devices (and fonts without a strip) go pixel by pixel.
  if (loaded.pixel_path || palette_device(dc)) {
    each_visible_glyph(font, clip, x, text, [&](const cmf::Glyph& glyph, uint32_t, int at) {
      for (int row = 0; row < height; ++row) {
        const uint8_t* bits = glyph.bits + static_cast<size_t>(row) * glyph.row_bytes;
        for (int col = 0; col < glyph.width; ++col) {
          if (bits[col >> 3] & (0x80 >> (col & 7))) SetPixel(dc, at + col, y + row, target.pen);
        }
      }
    });
    return S_OK;
  }
  HDC memory = CreateCompatibleDC(dc);
  if (!memory) return E_FAIL;
  HGDIOBJ saved = SelectObject(memory, loaded.strip);
  COLORREF saved_text = GetTextColor(dc), saved_back = GetBkColor(dc);
  {
    // Ink (1) first clears the destination, then takes the pen colour; 0 keeps it.
    each_visible_glyph(font, clip, x, text, [&](const cmf::Glyph& glyph, uint32_t index, int at) {
      int sx = loaded.strip_x[index];
      SetTextColor(dc, RGB(255, 255, 255));
      SetBkColor(dc, RGB(0, 0, 0));
      BitBlt(dc, at, y, glyph.width, height, memory, sx, 0, SRCAND);
      SetTextColor(dc, RGB(0, 0, 0));
      SetBkColor(dc, target.pen);
      BitBlt(dc, at, y, glyph.width, height, memory, sx, 0, SRCPAINT);
    });
  }
  SetTextColor(dc, saved_text);
  SetBkColor(dc, saved_back);
  SelectObject(memory, saved);
  DeleteDC(memory);
  return S_OK;
}

}  // namespace kz
