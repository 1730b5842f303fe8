// Text on the canvases of a shown frame and of the screen: drawn in a window's Painting
// handler it reaches the frame's desktop window pixel for pixel, and on devices that are
// not 24 or 32-bit DIB sections the one blit through a mask of the text gives exactly
// the pixels of the two blits a glyph the module drew with before.
#include <string>
#include <vector>

#include "bench/fonts/glyph_blits.h"
#include "graphics/canvas/win32_canvas_internal.h"
#include "tests/fonts/com/fonts_fixture.h"
#include "tests/shell/shell_fixture.h"

namespace kztest {
namespace {

using WindowText = ShellTest;

// The pixels of area of dc as 0x00BBGGRR, read through a 32-bit DIB section.
std::vector<long> read_area(HDC dc, const RECT& area) {
  int w = area.right - area.left, h = area.bottom - area.top;
  BITMAPINFO info = {};
  info.bmiHeader = {sizeof(BITMAPINFOHEADER), w, -h, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
  void* bits = nullptr;
  HDC memory = CreateCompatibleDC(dc);
  HBITMAP section = CreateDIBSection(memory, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  HGDIOBJ saved = SelectObject(memory, section);
  BitBlt(memory, 0, 0, w, h, dc, area.left, area.top, SRCCOPY);
  GdiFlush();
  std::vector<long> pixels;
  for (int i = 0; i < w * h; ++i) {
    uint32_t p = static_cast<const uint32_t*>(bits)[i];
    pixels.push_back(static_cast<long>((p & 0xFF) << 16 | (p & 0xFF00) | (p >> 16 & 0xFF)));
  }
  SelectObject(memory, saved);
  DeleteObject(section);
  DeleteDC(memory);
  return pixels;
}

// A background of many colours: a blit that does not keep the destination shows on it.
void paint_background(HDC dc, const RECT& area) {
  int w = area.right - area.left, h = area.bottom - area.top;
  std::vector<uint32_t> pattern(static_cast<size_t>(w) * h);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) pattern[y * w + x] = (x * 0x3B + y * 0x95) * 0x010307 & 0xFFFFFF;
  }
  BITMAPINFO info = {};
  info.bmiHeader = {sizeof(BITMAPINFOHEADER), w, -h, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
  SetDIBitsToDevice(dc, area.left, area.top, w, h, 0, 0, 0, h, pattern.data(), &info, DIB_RGB_COLORS);
}

HDC dc_of(ICanvas* canvas) {
  Ref<kz::IWin32CanvasInternal> device;
  HDC dc = nullptr;
  EXPECT_HRESULT_SUCCEEDED(canvas->QueryInterface(__uuidof(kz::IWin32CanvasInternal), device.put_void()));
  if (device) device->get_DC(&dc);
  return dc;
}

TEST_F(WindowText, OneMaskBlitGivesThePixelsOfTwoBlitsAGlyph) {
  IFrame* frame = make_frame(50, 50, 220, 60);
  ASSERT_NE(frame, nullptr);
  Ref<ICanvas> screen, window, image_canvas;
  ASSERT_HRESULT_SUCCEEDED(shell_->GetScreenCanvas(screen.put()));
  ASSERT_HRESULT_SUCCEEDED(shell_->GetFrameCanvas(frame, window.put()));
  Ref<IImage> image;
  ASSERT_HRESULT_SUCCEEDED(shell_->CreateImage(200, 40, 16, VARIANT_FALSE, 0, 0, 0, image.put()));
  ASSERT_HRESULT_SUCCEEDED(image->GetCanvas(image_canvas.put()));
  const wchar_t kText[] = L"HiW quick brown fox, 0123 (jumps)!";
  kz::cmf::Font font = FontsTest::builtin(1);
  kzbench::GlyphBlits reference(font, kText, static_cast<int>(wcslen(kText)));
  BSTR text = SysAllocString(kText);
  struct Target {
    const char* what;
    ICanvas* canvas;
    RECT area;  // device coordinates, where the canvas's own are the same
  } targets[] = {
      {"screen canvas", screen.get(), {0, 0, 180, 18}},
      {"frame canvas", window.get(), {4, 4, 184, 22}},
      {"16-bit image", image_canvas.get(), {4, 4, 184, 22}},
  };
  struct Case {
    const char* what;
    long pen;
    bool clipped;  // the clip cuts glyphs in two on both sides
  } cases[] = {
      {"black", 0x000000, false},         {"white", 0xFFFFFF, false},  {"red", kRed, false},
      {"an odd colour", 0x563412, false}, {"clipped", 0x563412, true},
  };
  for (const Target& t : targets) {
    SCOPED_TRACE(t.what);
    HDC dc = dc_of(t.canvas);
    ASSERT_NE(dc, nullptr);
    t.canvas->put_CurrentFont(kRegular);
    short cx = 0, cy = 0, cw = 0, ch = 0;
    t.canvas->GetClipRect(&cx, &cy, &cw, &ch);
    int x = t.area.left + 3, y = t.area.top + 2;
    RECT clip = {x + 3, y + 1, x + 97, y + 9};
    for (const Case& c : cases) {
      SCOPED_TRACE(c.what);
      paint_background(dc, t.area);
      std::vector<long> background = read_area(dc, t.area);
      int saved = SaveDC(dc);
      if (c.clipped) IntersectClipRect(dc, clip.left, clip.top, clip.right, clip.bottom);
      reference.two_blits(dc, x, y, static_cast<COLORREF>(c.pen));
      RestoreDC(dc, saved);
      std::vector<long> expected = read_area(dc, t.area);

      paint_background(dc, t.area);
      t.canvas->put_PenColor(c.pen);
      if (c.clipped)
        t.canvas->SetClipRect(static_cast<short>(clip.left), static_cast<short>(clip.top),
                              static_cast<short>(clip.right - clip.left), static_cast<short>(clip.bottom - clip.top));
      ASSERT_HRESULT_SUCCEEDED(t.canvas->DrawText(static_cast<short>(x), static_cast<short>(y), text));
      t.canvas->SetClipRect(cx, cy, cw, ch);
      std::vector<long> drawn = read_area(dc, t.area);

      int inked = 0, unlike = 0;
      for (size_t i = 0; i < drawn.size(); ++i) {
        inked += expected[i] != background[i];
        if (drawn[i] != expected[i] && ++unlike <= 5) {
          int w = t.area.right - t.area.left;
          ADD_FAILURE() << "pixel " << i % w << "," << i / w << " is " << std::hex << drawn[i] << ", two blits give "
                        << expected[i];
        }
      }
      EXPECT_EQ(unlike, 0);
      EXPECT_GT(inked, 100) << "the reference drew the text";
    }
  }
  SysFreeString(text);
}

// A window paints text on the canvas its Painting handler is given; the frame copies it
// to its desktop window, cut at the window's edge like everything else it draws.
TEST_F(WindowText, TextPaintedInAWindowReachesTheFrameWindow) {
  constexpr long kGray = 0x808080;
  IFrame* frame = make_frame(50, 50, 80, 40);
  ASSERT_NE(frame, nullptr);
  Ref<IWindow> root(root_of(frame));
  IWindow* box = child(root.get(), 10, 8, 14, 16);  // narrower than the text
  // The canvas a Painting handler draws on, with the window's w by h filled in color.
  auto filled = [&](long color, short w, short h) {
    Ref<ICanvas> c;
    shell_->GetOffscreenCanvas(c.put());
    c->put_BrushColor(color);
    c->put_BrushStyle(KZ_BRUSH_FILLED);
    c->put_PenColor(color);
    c->DrawRectangle(0, 0, w, h);
    return c;
  };
  listen(root.get(), "root")->on_event = [&](const char* event) {
    if (std::string(event) == "Painting") filled(kGray, 80, 40);
  };
  listen(box, "box")->on_event = [&](const char* event) {
    if (std::string(event) != "Painting") return;
    Ref<ICanvas> c = filled(kWhite, 14, 16);
    c->put_CurrentFont(kRegular);
    c->put_PenColor(kRed);
    BSTR text = SysAllocString(L"HiW");
    c->DrawText(3, 2, text);
    SysFreeString(text);
  };
  ASSERT_HRESULT_SUCCEEDED(root->Invalidate());
  kz::cmf::Font font = FontsTest::builtin(1);
  HWND hwnd = hwnd_of(frame);
  HDC dc = GetDC(hwnd);
  RECT area = {0, 0, 40, 30};
  std::vector<long> pixels = read_area(dc, area);
  ReleaseDC(hwnd, dc);
  RECT inside = {10, 8, 24, 24};
  int wrong = 0, inked = 0;
  for (int y = 0; y < 30; ++y) {
    for (int x = 0; x < 40; ++x) {
      POINT p = {x, y};
      bool in = PtInRect(&inside, p);
      long expected = !in ? kGray : FontsTest::ink(font, "HiW", 13, 10, x, y) ? kRed : kWhite;
      inked += expected == kRed;
      if (pixels[y * 40 + x] != expected && ++wrong <= 5)
        ADD_FAILURE() << "pixel " << x << "," << y << " is " << std::hex << pixels[y * 40 + x] << ", expected "
                      << expected;
    }
  }
  EXPECT_EQ(wrong, 0);
  EXPECT_GT(inked, 20);
}

}  // namespace
}  // namespace kztest
