// Text speed as ratios in the same run: DrawText against a plain loop writing the same
// glyph pixels straight into a DIB section (checked for the same pixels first), and
// ExtTextOutW with Tahoma against the same loop; the ways of
// blitting glyphs onto the screen against the two blits a glyph that came first,
// each checked for the same pixels; and the time per line of wrapping 100 KB of text.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "bench/fonts/glyph_blits.h"
#include "bench/ratio.h"
#include "fonts/cmf/cmf_font.h"
#include "tests/test_host.h"

namespace {

constexpr short kWidth = 640, kHeight = 480;
const wchar_t kLine[] = L"The quick brown fox jumps over the lazy dog, 0123456789 times (again & again)!";
constexpr int kGlyphs = sizeof(kLine) / sizeof(kLine[0]) - 1;

// Glyph rate of a row against the plain writes: the inverse of its time ratio.
void print_rate(const kzbench::Ratio& r) {
  std::printf("%-46s %10.0f glyphs/s, %5.3f of the plain writes (%5.3f-%5.3f)\n", "", kGlyphs / r.ours_mean * 1e6,
              1 / r.median, 1 / r.high, 1 / r.low);
}

// A DIB section of the bench's own, of kWidth by kHeight, top-down, filled white.
struct PlainBits {
  HDC dc = CreateCompatibleDC(nullptr);
  HBITMAP bitmap = nullptr;
  uint8_t* bits = nullptr;
  int bytes_per_pixel;
  long pitch;
  explicit PlainBits(int depth) : bytes_per_pixel(depth / 8), pitch((kWidth * depth / 8 + 3) / 4 * 4) {
    BITMAPINFO info = {{sizeof(BITMAPINFOHEADER), kWidth, -kHeight, 1, static_cast<WORD>(depth), BI_RGB}};
    void* address = nullptr;
    bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &address, nullptr, 0);
    SelectObject(dc, bitmap);
    bits = static_cast<uint8_t*>(address);
    std::memset(bits, 0xFF, static_cast<size_t>(pitch) * kHeight);
  }
  ~PlainBits() {
    DeleteDC(dc);
    DeleteObject(bitmap);
  }
  PlainBits(const PlainBits&) = delete;
  PlainBits& operator=(const PlainBits&) = delete;
};

// The baseline: the plain loop a caller would write to put the glyphs of text into bits at
// (0, y): each glyph's columns and rows clipped to the bitmap (as the canvas clips to a
// canvas covering it), then every pixel tested and the ink written. It is the bench's own,
// so that the module's writer never moves it.
void plain_writes(const kz::cmf::Font& font, const std::u16string& text, int y, const PlainBits& target,
                  uint32_t pixel) {
  int x = 0;
  const int height = font.height();
  for (char16_t c : text) {
    kz::cmf::Glyph g = font.glyph(c);  // the bench's text is ASCII: every character is its own code
    int col0 = std::max(0, -x), col1 = std::min(g.width, kWidth - x);
    int row0 = std::max(0, -y), row1 = std::min(height, kHeight - y);
    for (int row = row0; row < row1; ++row) {
      const uint8_t* source = g.bits + row * g.row_bytes;
      uint8_t* line = target.bits + (y + row) * target.pitch;
      for (int col = col0; col < col1; ++col) {
        if (!(source[col >> 3] & (0x80 >> (col & 7)))) continue;
        uint8_t* p = line + (x + col) * target.bytes_per_pixel;
        if (target.bytes_per_pixel == 4) {
          std::memcpy(p, &pixel, 4);
        } else {
          p[0] = static_cast<uint8_t>(pixel), p[1] = static_cast<uint8_t>(pixel >> 8),
          p[2] = static_cast<uint8_t>(pixel >> 16);
        }
      }
    }
    x += g.width;
  }
}

kz::cmf::Font builtin_font() {
  HMODULE module = GetModuleHandleW(L"kzcore.dll");
  HRSRC resource = FindResourceW(module, MAKEINTRESOURCEW(1), L"TCMF");
  const void* data = LockResource(LoadResource(module, resource));
  kz::cmf::Font font;
  kz::cmf::Font::parse(static_cast<const uint8_t*>(data), SizeofResource(module, resource), &font);
  return font;
}

// The pixels of a w by h area of dc, read through a 32-bit DIB section.
std::vector<uint32_t> read_area(HDC dc, int x, int y, int w, int h) {
  BITMAPINFO info = {{sizeof(BITMAPINFOHEADER), w, -h, 1, 32, BI_RGB}};
  void* bits = nullptr;
  HDC memory = CreateCompatibleDC(dc);
  HBITMAP section = CreateDIBSection(memory, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  HGDIOBJ saved = SelectObject(memory, section);
  BitBlt(memory, 0, 0, w, h, dc, x, y, SRCCOPY);
  GdiFlush();
  std::vector<uint32_t> pixels(static_cast<const uint32_t*>(bits), static_cast<const uint32_t*>(bits) + w * h);
  SelectObject(memory, saved);
  DeleteObject(section);
  DeleteDC(memory);
  return pixels;
}

// A background of many colours, so that a way that does not keep the destination shows.
void paint_background(HDC dc, int x, int y, int w, int h) {
  std::vector<uint32_t> pattern(static_cast<size_t>(w) * h);
  for (int row = 0; row < h; ++row) {
    for (int col = 0; col < w; ++col) pattern[row * w + col] = (col * 0x3B + row * 0x95) * 0x010307 & 0xFFFFFF;
  }
  BITMAPINFO info = {{sizeof(BITMAPINFOHEADER), w, -h, 1, 32, BI_RGB}};
  SetDIBitsToDevice(dc, x, y, w, h, 0, 0, 0, h, pattern.data(), &info, DIB_RGB_COLORS);
}

// How many pixels of draw's text differ from those of the two blits, for a few pens.
long pixels_unlike_two_blits(HDC dc, kzbench::GlyphBlits& blits, const std::function<void(COLORREF)>& draw) {
  const int x = 8, y = 300, w = blits.width() + 8, h = blits.height() + 4;
  long unlike = 0;
  for (COLORREF pen : {RGB(0, 0, 0), RGB(255, 255, 255), RGB(255, 0, 0), RGB(0x12, 0x34, 0x56)}) {
    paint_background(dc, x, y, w, h);
    blits.two_blits(dc, x + 4, y + 2, pen);
    std::vector<uint32_t> reference = read_area(dc, x, y, w, h);
    paint_background(dc, x, y, w, h);
    draw(pen);
    std::vector<uint32_t> drawn = read_area(dc, x, y, w, h);
    for (size_t i = 0; i < drawn.size(); ++i) unlike += drawn[i] != reference[i];
  }
  return unlike;
}

}  // namespace

int main() {
  CoInitialize(nullptr);
  {
    kztest::ModuleHost host;
    kztest::Ref<IShell> shell;
    if (FAILED(host.status()) || FAILED(host.create(L"CShell", shell.put()))) {
      std::printf("cannot load the module\n");
      return 1;
    }
    kztest::Ref<ICanvas> screen;
    shell->GetScreenCanvas(screen.put());
    const long regular = 0x01000000;
    screen->put_CurrentFont(regular);
    BSTR line = SysAllocString(kLine);
    auto row = [](int i) { return static_cast<short>(i * 11 % (kHeight - 11)); };

    // DrawText on images against the plain loop, each first checked for the same pixels.
    kz::cmf::Font font = builtin_font();
    std::u16string text(kLine, kLine + kGlyphs);
    const long ink = 0x123456;  // canvas colours are 0x00BBGGRR, the bits' 0x00RRGGBB
    const uint32_t pixel = 0x563412;
    const int rounds = 20000;
    std::printf("one %d-glyph line a round (ratio: time of the way / time of the plain writes)\n", kGlyphs);
    kzbench::Ratio image_32{}, writer_alone{};
    for (short depth : {32, 24}) {
      PlainBits plain(depth);
      kztest::Ref<IImage> image;
      kztest::Ref<ICanvas> canvas;
      shell->CreateImage(kWidth, kHeight, depth, VARIANT_FALSE, 0, 0, 0, image.put());
      image->GetCanvas(canvas.put());
      canvas->put_CurrentFont(regular);
      canvas->put_BrushColor(0xFFFFFF);
      canvas->put_BrushStyle(KZ_BRUSH_FILLED);
      canvas->Erase();
      canvas->put_PenColor(ink);
      canvas->DrawText(0, 40, line);
      plain_writes(font, text, 40, plain, pixel);
      long unlike = 0;
      for (short y = 30; y < 60; ++y) {
        for (short x = 0; x < kWidth; ++x) {
          long drawn = 0;
          canvas->get_Pixel(x, y, &drawn);
          const uint8_t* p = plain.bits + y * plain.pitch + x * plain.bytes_per_pixel;
          unlike += drawn != RGB(p[2], p[1], p[0]);
        }
      }
      std::printf("  DrawText, %d-bit image: pixels unlike the plain writes: %ld\n", depth, unlike);
      int ours = 0, bare = 0;
      kzbench::Ratio r = kzbench::report_ratio(
          depth == 32 ? "DrawText, 32-bit image" : "DrawText, 24-bit image", rounds, "canvas",
          [&] { canvas->DrawText(0, row(ours++), line); }, "plain",
          [&] { plain_writes(font, text, row(bare++), plain, pixel); });
      print_rate(r);
      if (depth == 32) {
        image_32 = r;
        // The module's glyph writer alone (ink lists), without the canvas's work around it.
        kz::cmf::PixelTarget target{plain.bits, plain.pitch, 4, 0, 0, kWidth, kHeight};
        kz::cmf::GlyphInk ink;
        kz::cmf::build_ink(font, &ink);
        int alone = 0;
        bare = 0;
        writer_alone = kzbench::report_ratio(
            "the module's glyph writer alone, 32-bit", rounds, "writer",
            [&] {
              int x = 0;
              kz::cmf::TextWriter writer(font, &ink, row(alone++), target, pixel);
              kz::cmf::for_each_glyph(font, reinterpret_cast<const uint16_t*>(text.data()), text.size(),
                                      [&](const kz::cmf::Glyph& g) {
                                        writer.draw(g, x);
                                        x += g.width;
                                      });
            },
            "plain", [&] { plain_writes(font, text, row(bare++), plain, pixel); });
        print_rate(writer_alone);
      }
    }
    std::printf("  DrawText's own work a call on a 32-bit image, around the writer: %.2f us\n",
                image_32.ours_mean - writer_alone.ours_mean);

    PlainBits plain(32);
    int ours = 0, bare = 0;
    print_rate(kzbench::report_ratio(
        "DrawText, screen canvas (one mask blit)", 500, "canvas", [&] { screen->DrawText(0, row(ours++), line); },
        "plain", [&] { plain_writes(font, text, row(bare++), plain, pixel); }));

    HFONT tahoma = CreateFontW(11, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, L"Tahoma");
    HGDIOBJ saved_font = SelectObject(plain.dc, tahoma);
    SetBkMode(plain.dc, TRANSPARENT);
    ours = bare = 0;
    print_rate(kzbench::report_ratio(
        "ExtTextOutW, Tahoma 11, DIB section", 2000, "gdi",
        [&] { ExtTextOutW(plain.dc, 0, row(ours++), 0, nullptr, kLine, kGlyphs, nullptr); }, "plain",
        [&] { plain_writes(font, text, row(bare++), plain, pixel); }));
    SelectObject(plain.dc, saved_font);
    DeleteObject(tahoma);

    // One line of text per round on the screen, each way against the two blits a glyph.
    std::printf("\nglyph blits on the screen, one %d-glyph line a round (ratio: time of the way / time of two blits)\n",
                kGlyphs);
    HDC screen_dc = GetDC(nullptr);
    kzbench::GlyphBlits blits(font, kLine, kGlyphs);
    const COLORREF pen = RGB(0x20, 0x40, 0x80);
    auto reference = [&] { blits.two_blits(screen_dc, 0, 0, pen); };
    struct Way {
      const char* name;
      int rounds;
      std::function<void(int, int, COLORREF)> draw;
    } ways[] = {
        {"one BitBlt 0x00E20746 a glyph", 200,
         [&](int x, int y, COLORREF c) { blits.brush_rop(screen_dc, x, y, c, 0x00E20746); }},
        {"one BitBlt 0x00B8074A a glyph", 200,
         [&](int x, int y, COLORREF c) { blits.brush_rop(screen_dc, x, y, c, 0x00B8074A); }},
        {"MaskBlt a glyph", 10, [&](int x, int y, COLORREF c) { blits.mask_blt(screen_dc, x, y, c); }},
        {"TransparentBlt a glyph", 10, [&](int x, int y, COLORREF c) { blits.transparent_blt(screen_dc, x, y, c); }},
        {"line mask made per line, one BitBlt", 200,
         [&](int x, int y, COLORREF c) { blits.line_mask(screen_dc, x, y, c, false); }},
        {"line mask kept, one BitBlt", 200,
         [&](int x, int y, COLORREF c) { blits.line_mask(screen_dc, x, y, c, true); }},
    };
    for (const Way& way : ways) {
      long unlike = pixels_unlike_two_blits(screen_dc, blits, [&](COLORREF c) { way.draw(12, 302, c); });
      std::printf("  %-40s pixels unlike the two blits: %ld\n", way.name, unlike);
      kzbench::report_ratio(
          way.name, way.rounds, "way", [&] { way.draw(0, 0, pen); }, "two blits", reference);
    }
    kztest::Ref<ICanvas> screen_canvas;
    shell->GetScreenCanvas(screen_canvas.put());
    screen_canvas->put_CurrentFont(regular);
    long unlike = pixels_unlike_two_blits(screen_dc, blits, [&](COLORREF c) {
      screen_canvas->put_PenColor(static_cast<long>(c));
      screen_canvas->DrawText(12, 302, line);
    });
    std::printf("  %-40s pixels unlike the two blits: %ld\n", "DrawText, screen canvas", unlike);
    screen_canvas->put_PenColor(static_cast<long>(pen));
    kzbench::report_ratio(
        "DrawText, screen canvas", 200, "canvas", [&] { screen_canvas->DrawText(0, 0, line); }, "two blits", reference);
    // What the canvas and the font manager add around the one blit.
    kzbench::report_ratio(
        "DrawText, screen canvas", 200, "canvas", [&] { screen_canvas->DrawText(0, 0, line); }, "one mask blit",
        [&] { blits.line_mask(screen_dc, 0, 0, pen, true); });
    ReleaseDC(nullptr, screen_dc);

    // Wrapping 100 KB: a text holds at most 32,766 characters, so 100,000 characters of words
    // are wrapped as four texts of 25,000, each into a 160-pixel column.
    std::wstring words;
    while (words.size() < 100000) words += L"lorem ipsum dolor sit amet, consectetur adipiscing elit. ";
    words.resize(100000);
    constexpr int kPieces = 4;
    std::vector<BSTR> pieces;
    for (int i = 0; i < kPieces; ++i) pieces.push_back(SysAllocStringLen(words.data() + i * 25000, 25000));
    kztest::Ref<IWrappedString> wrapped;
    host.create(L"CWrappedString", wrapped.put());
    wrapped->put_CurrentFont(regular);
    long lines = 0;
    const int wrap_rounds = 5;
    wrapped->SetBounds(160, 100);
    bool first_round = true;
    double wrap_time = kzbench::seconds(wrap_rounds, [&] {
      for (BSTR piece : pieces) {
        short count = 0;
        wrapped->put_WrappedString(piece);  // a new text: wrapped again
        wrapped->get_TotalLineCount(&count);
        if (first_round) lines += count;
      }
      first_round = false;
    });
    std::printf("\n%-44s %10.2f us per line (%ld lines of 100,000 characters, as 4 texts of 25,000)\n",
                "wrapping 100 KB", wrap_time / wrap_rounds / lines * 1e6, lines);
    for (BSTR piece : pieces) SysFreeString(piece);
    SysFreeString(line);
  }
  CoUninitialize();
  return 0;
}
