// Text speed as ratios in the same run: DrawText against writing the same glyph
// pixels straight into a DIB section, against ExtTextOutW with Tahoma; the ways of
// blitting glyphs onto the screen against the two blits a glyph that came first,
// each checked for the same pixels; and the time per line of wrapping 100 KB of text.
#include <windows.h>

#include <cstdio>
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

double seconds(int rounds, const std::function<void(int)>& work) {
  LARGE_INTEGER frequency, start, end;
  QueryPerformanceFrequency(&frequency);
  QueryPerformanceCounter(&start);
  for (int i = 0; i < rounds; ++i) work(i);
  GdiFlush();
  QueryPerformanceCounter(&end);
  return double(end.QuadPart - start.QuadPart) / double(frequency.QuadPart);
}

void rate(const char* name, int rounds, double time, double baseline) {
  double glyphs = double(rounds) * kGlyphs / time;
  std::printf("%-44s %10.0f glyphs/s  %6.3f of direct writes\n", name, glyphs, baseline / time);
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
    kztest::Ref<IImage> image;
    shell->CreateImage(kWidth, kHeight, 32, VARIANT_FALSE, 0, 0, 0, image.put());
    kztest::Ref<ICanvas> canvas, screen;
    image->GetCanvas(canvas.put());
    shell->GetScreenCanvas(screen.put());
    const long regular = 0x01000000;
    canvas->put_CurrentFont(regular);
    screen->put_CurrentFont(regular);
    BSTR line = SysAllocString(kLine);
    auto row = [](int i) { return static_cast<short>(i * 11 % (kHeight - 11)); };

    // The baseline: the same glyph pixels written by the font engine into a plain DIB.
    kz::cmf::Font font = builtin_font();
    BITMAPINFO info = {{sizeof(BITMAPINFOHEADER), kWidth, -kHeight, 1, 32, BI_RGB}};
    void* bits = nullptr;
    HDC memory = CreateCompatibleDC(nullptr);
    HBITMAP plain = CreateDIBSection(memory, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    SelectObject(memory, plain);
    kz::cmf::PixelTarget target{static_cast<uint8_t*>(bits), kWidth * 4, 4, 0, 0, kWidth, kHeight};
    std::u16string text(kLine, kLine + kGlyphs);
    const int rounds = 20000;
    double direct = seconds(rounds, [&](int i) {
      int x = 0;
      kz::cmf::for_each_glyph(font, reinterpret_cast<const uint16_t*>(text.data()), text.size(),
                              [&](const kz::cmf::Glyph& g) {
                                kz::cmf::draw_glyph(g, font.height(), x, row(i), target, 0);
                                x += g.width;
                              });
    });
    rate("direct writes of the glyph pixels", rounds, direct, direct);
    rate("DrawText, 32-bit image", rounds, seconds(rounds, [&](int i) { canvas->DrawText(0, row(i), line); }), direct);
    rate("DrawText, screen canvas (blits)", 500, seconds(500, [&](int i) { screen->DrawText(0, row(i), line); }),
         direct * 500 / rounds);

    HFONT tahoma = CreateFontW(11, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, L"Tahoma");
    SelectObject(memory, tahoma);
    SetBkMode(memory, TRANSPARENT);
    rate("ExtTextOutW, Tahoma 11, DIB section", 2000,
         seconds(2000, [&](int i) { ExtTextOutW(memory, 0, row(i), 0, nullptr, kLine, kGlyphs, nullptr); }),
         direct * 2000 / rounds);
    DeleteDC(memory);
    DeleteObject(plain);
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
    double wrap_time = seconds(wrap_rounds, [&](int i) {
      for (BSTR piece : pieces) {
        short count = 0;
        wrapped->put_WrappedString(piece);  // a new text: wrapped again
        wrapped->get_TotalLineCount(&count);
        if (i == 0) lines += count;
      }
    });
    std::printf("\n%-44s %10.2f us per line (%ld lines of 100,000 characters, as 4 texts of 25,000)\n",
                "wrapping 100 KB", wrap_time / wrap_rounds / lines * 1e6, lines);
    for (BSTR piece : pieces) SysFreeString(piece);
    SysFreeString(line);
  }
  CoUninitialize();
  return 0;
}
