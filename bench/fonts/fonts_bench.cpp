// Text speed as ratios in the same run: DrawText against writing the same glyph
// pixels straight into a DIB section, against ExtTextOutW with Tahoma, and the
// time per line of wrapping a 100 KB text.
#include <windows.h>

#include <cstdio>
#include <functional>
#include <string>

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
    rate("DrawText, screen (blits)", 500, seconds(500, [&](int i) { screen->DrawText(0, row(i), line); }),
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

    // Wrapping: 100 KB of words in a 160-pixel column.
    std::wstring words;
    while (words.size() < 100000) words += L"lorem ipsum dolor sit amet, consectetur adipiscing elit. ";
    kztest::Ref<IWrappedString> wrapped;
    host.create(L"CWrappedString", wrapped.put());
    BSTR long_text = SysAllocString(words.c_str());
    wrapped->put_CurrentFont(regular);
    short lines = 0;
    double wrap_time = seconds(5, [&](int i) {
      wrapped->SetBounds(static_cast<short>(160 + i), 100);
      wrapped->put_WrappedString(long_text);
      wrapped->get_TotalLineCount(&lines);
    });
    std::printf("%-44s %10.2f us per line (%d lines; texts stop at 32766 characters)\n", "wrapping 100 KB",
                wrap_time / 5 / lines * 1e6, lines);
    SysFreeString(long_text);
    SysFreeString(line);
  }
  CoUninitialize();
  return 0;
}
