#include "fonts/foundry/cmf_drawing.h"

#include <algorithm>
#include <atomic>
#include <cstring>

#include "module/unique.h"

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
// GDI would: 24 or 32 bit RGB, no mapping, a rectangular clip. The row order is probed
// once for each section and kept with the canvas.
bool direct_target(HDC dc, DeviceFacts& facts, cmf::PixelTarget* target) {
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
  UniqueRegion region(CreateRectRgn(0, 0, 0, 0));
  if (!region) return false;
  int has_region = GetClipRgn(dc, region.get());
  bool simple = true;
  if (has_region == 1) {
    RECT box;
    simple = GetRgnBox(region.get(), &box) != COMPLEXREGION;
    IntersectRect(&clip, &clip, &box);
  }
  if (has_region < 0 || !simple) return false;
  if (clip.left >= clip.right || clip.top >= clip.bottom) return false;
  long stride = dib.dsBm.bmWidthBytes;
  uint8_t* bits = static_cast<uint8_t*>(dib.dsBm.bmBits);
  bool known = facts.section == bitmap && facts.section_bits == bits && facts.section_width == width &&
               facts.section_height == height && facts.row_order != 0;
  if (!known) {
    facts.section = bitmap;
    facts.section_bits = bits;
    facts.section_width = width;
    facts.section_height = height;
    facts.row_order = row_order(dc, bits, stride, height, bpp / 8, clip);
  }
  int order = facts.row_order;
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

// D xor (S and (P xor D)): the brush where the source is 1, the destination where it is 0;
// the pixels of a masked copy of the pen colour.
constexpr DWORD kBrushWhereSet = 0x00E20746;

// A monochrome DIB section (0 black, 1 white) in a memory context, kept between texts
// and grown to the largest asked for; a second user at the same time (another thread)
// gets one of its own for the call.
class GlyphMask {
 public:
  ~GlyphMask() { release(); }
  bool fit(HDC like, int width, int height) {
    if (section_ && width <= width_ && height <= height_) return true;
    release();
    width = std::max(width, width_);
    height = std::max(height, height_);
    struct {
      BITMAPINFOHEADER header;
      RGBQUAD colors[2];
    } info = {};
    info.header.biSize = sizeof(BITMAPINFOHEADER);
    info.header.biWidth = (width + 255) / 256 * 256;  // room for the next few texts
    info.header.biHeight = -height;                   // top-down
    info.header.biPlanes = 1;
    info.header.biBitCount = 1;
    info.colors[1] = {0xFF, 0xFF, 0xFF, 0};
    void* bits = nullptr;
    section_.reset(CreateDIBSection(like, reinterpret_cast<BITMAPINFO*>(&info), DIB_RGB_COLORS, &bits, nullptr, 0));
    if (section_) dc_.reset(CreateCompatibleDC(like));
    if (!dc_) {
      release();
      return false;
    }
    saved_ = SelectObject(dc_.get(), section_.get());
    bits_ = static_cast<uint8_t*>(bits);
    width_ = info.header.biWidth;
    height_ = height;
    stride_ = (width_ + 31) / 32 * 4;
    return true;
  }
  // The section leaves the context before either goes.
  void release() {
    if (dc_) SelectObject(dc_.get(), saved_);
    dc_.reset();
    section_.reset();
    bits_ = nullptr, width_ = height_ = 0;
  }
  uint8_t* bits_ = nullptr;
  long stride_ = 0;
  UniqueMemoryDc dc_;

 private:
  UniqueBitmap section_;
  HGDIOBJ saved_ = nullptr;
  int width_ = 0, height_ = 0;
};

GlyphMask kept_mask;
std::atomic_flag kept_mask_busy = ATOMIC_FLAG_INIT;

// The mask for one text: cleared for width by height pixels.
class MaskLease {
 public:
  MaskLease(HDC dc, int width, int height) : kept_(!kept_mask_busy.test_and_set()) {
    GlyphMask& mask = kept_ ? kept_mask : own_;
    if (!mask.fit(dc, width, height)) return;
    GdiFlush();  // a blit still batched may read the bits about to change
    mask_ = &mask;
    size_t used = static_cast<size_t>((width + 7) / 8);
    for (int row = 0; row < height; ++row) std::memset(mask.bits_ + static_cast<long>(row) * mask.stride_, 0, used);
  }
  ~MaskLease() {
    if (kept_) kept_mask_busy.clear();
  }
  MaskLease(const MaskLease&) = delete;
  MaskLease& operator=(const MaskLease&) = delete;
  uint8_t* bits() const { return mask_ ? mask_->bits_ : nullptr; }
  long stride() const { return mask_ ? mask_->stride_ : 0; }
  HDC dc() const { return mask_ ? mask_->dc_.get() : nullptr; }

 private:
  bool kept_;
  GlyphMask own_;
  GlyphMask* mask_ = nullptr;
};

// The depth of a device that is not a memory one is kept with the canvas: under Wine
// asking a display device context for it costs some 70-140 us, the text itself about 10.
// It is asked again after a display mode change (counted when the shell's windows hear
// of one) and when the device's palette capability, which is cheap to ask, has changed.
bool palette_device(HDC dc, DeviceFacts& facts) {
  HGDIOBJ bitmap = GetCurrentObject(dc, OBJ_BITMAP);
  BITMAP info = {};
  if (GetObjectType(dc) == OBJ_MEMDC && bitmap && GetObjectW(bitmap, sizeof(info), &info)) return info.bmBitsPixel <= 8;
  int caps = GetDeviceCaps(dc, RASTERCAPS) & RC_PALETTE;
  unsigned changes = display_changes();
  if (facts.depth == 0 || facts.display_changes != changes || facts.palette_caps != caps) {
    facts.depth = GetDeviceCaps(dc, BITSPIXEL);
    facts.display_changes = changes;
    facts.palette_caps = caps;
  }
  return facts.depth <= 8;
}

// Each glyph that the canvas clip does not rule out, at its x, in text order.
template <class Draw>
void each_visible_glyph(const cmf::Font& font, const RECT& clip, int x, const TextRange& text, Draw draw) {
  text.visit([&](const auto* chars, size_t n) {
    for (size_t i = 0; i < n; ++i) {
      long code = cmf::font_code(font, chars[i]);
      if (code < 0) continue;
      cmf::Glyph glyph = font.glyph(static_cast<uint32_t>(code));
      if (x >= clip.right) return;
      if (x + glyph.width > clip.left && glyph.width > 0) draw(glyph, x);
      x += glyph.width;
    }
  });
}

}  // namespace

HRESULT draw_cmf_text(const LoadedCmf& loaded, const CanvasTarget& target, int x, int y, const TextRange& text) {
  const cmf::Font& font = loaded.font;
  y += font.draw_offset();
  const RECT& clip = target.clip;
  if (x >= clip.right || y >= clip.bottom || y + font.height() <= clip.top || text.length == 0) return S_OK;
  HDC dc = target.dc;
  int height = font.height();
  cmf::PixelTarget pixels;
  if (direct_target(dc, *target.facts, &pixels)) {
    GdiFlush();
    uint32_t pixel = (target.pen & 0xFF) << 16 | (target.pen & 0xFF00) | (target.pen >> 16 & 0xFF);
    cmf::TextWriter writer(font, &loaded.ink, y, pixels, pixel);
    each_visible_glyph(font, clip, x, text, [&](const cmf::Glyph& glyph, int at) { writer.draw(glyph, at); });
    return S_OK;
  }
  // Colour indices are not masks, so the blit below would not keep the destination of a
  // palette device: such devices go pixel by pixel.
  if (palette_device(dc, *target.facts)) {
    each_visible_glyph(font, clip, x, text, [&](const cmf::Glyph& glyph, int at) {
      for (int row = 0; row < height; ++row) {
        const uint8_t* bits = glyph.bits + static_cast<size_t>(row) * glyph.row_bytes;
        for (int col = 0; col < glyph.width; ++col) {
          if (bits[col >> 3] & (0x80 >> (col & 7))) SetPixel(dc, at + col, y + row, target.pen);
        }
      }
    });
    return S_OK;
  }
  // The visible glyphs lie side by side, so they make one mask from the first to the end
  // of the last; one blit through it puts the whole text down, where a blit a glyph spent
  // its time in GDI calls.
  int first = 0, end = 0;
  bool any = false;
  each_visible_glyph(font, clip, x, text, [&](const cmf::Glyph& glyph, int at) {
    if (!any) first = at, any = true;
    end = at + glyph.width;
  });
  if (!any) return S_OK;
  int width = end - first;
  MaskLease mask(dc, width, height);
  if (!mask.bits()) return E_FAIL;
  each_visible_glyph(font, clip, x, text, [&](const cmf::Glyph& glyph, int at) {
    cmf::lay_glyph(glyph, height, at - first, mask.bits(), mask.stride());
  });
  UniqueBrush brush(CreateSolidBrush(target.pen));
  if (!brush) return E_FAIL;
  COLORREF saved_text = GetTextColor(dc), saved_back = GetBkColor(dc);
  HGDIOBJ saved_brush = SelectObject(dc, brush.get());
  // The mask's 1 (ink) reads as white, its 0 as black, whether GDI takes a one-bit
  // source's colours from its table or from these two.
  SetTextColor(dc, RGB(0, 0, 0));
  SetBkColor(dc, RGB(255, 255, 255));
  BitBlt(dc, first, y, width, height, mask.dc(), 0, 0, kBrushWhereSet);
  SelectObject(dc, saved_brush);
  SetTextColor(dc, saved_text);
  SetBkColor(dc, saved_back);
  return S_OK;
}

}  // namespace kz
