// Canvas throughput as ratios against plain GDI loops doing the same work in the same run.
// Each row runs five times, canvas and GDI interleaved, and reports the median ratio. The
// shapes have two baselines: GDI making its pen and brush per draw (what a canvas without
// kept objects has to do) and GDI with them already selected (the floor).
#include <windows.h>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>

#include "bench/ratio.h"
#include "graphics/factory/image_factory_internal.h"
#include "tests/test_host.h"

namespace {

constexpr short kWidth = 640, kHeight = 480;

void report(const char* name, int rounds, const std::function<void()>& canvas, const std::function<void()>& gdi) {
  kzbench::report_ratio(name, rounds, "canvas", canvas, "gdi", gdi);
}

}  // namespace

int main() {
  CoInitialize(nullptr);
  {
    kztest::ModuleHost host;
    kztest::Ref<kz::IImageFactoryInternal> factory;
    if (FAILED(host.status()) || FAILED(host.create(L"CImageFactory", factory.put()))) {
      std::printf("cannot load the module\n");
      return 1;
    }
    IImage *target = nullptr, *own = nullptr, *converted = nullptr;
    factory->CreateImage(kWidth, kHeight, 24, 0, 0, 0, 0, &target);
    factory->CreateImage(kWidth, kHeight, 24, 0, 0, 0, 0, &own);       // its own DIB section
    factory->CreateImage(kWidth, kHeight, 2, 0, 0, 0, 0, &converted);  // converted on every draw
    ICanvas* canvas = nullptr;
    target->GetCanvas(&canvas);

    // The baselines draw into an equal DIB section through their own memory contexts. Every
    // source holds pixels: pages never written read the system's one page of zeros, which
    // stays in the cache and made a plain copy from them look faster than any real one.
    BITMAPINFO info = {{sizeof(BITMAPINFOHEADER), kWidth, -kHeight, 1, 24, BI_RGB}};
    void* bits = nullptr;
    HDC screen = GetDC(nullptr);
    HBITMAP plain_target = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HBITMAP plain_source = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    std::memset(bits, 0x5A, size_t(kWidth) * 3 * kHeight);
    ReleaseDC(nullptr, screen);
    {
      ICanvas* painter = nullptr;
      own->GetCanvas(&painter);
      painter->put_BrushColor(0x5A5A5A);
      painter->put_PenColor(0x5A5A5A);
      painter->DrawRectangle(0, 0, kWidth, kHeight);
      painter->Release();
    }
    HDC dst = CreateCompatibleDC(nullptr), src = CreateCompatibleDC(nullptr);
    SelectObject(dst, plain_target);
    SelectObject(src, plain_source);

    report(
        "DrawImage 640x480, own DIB section", 200,
        [&] { canvas->DrawImage(0, 0, kWidth, kHeight, own, 0, 0, KZ_ROP_COPY); },
        [&] { BitBlt(dst, 0, 0, kWidth, kHeight, src, 0, 0, SRCCOPY); });
    report(
        "DrawImage 640x480, 2-bit converted", 200,
        [&] { canvas->DrawImage(0, 0, kWidth, kHeight, converted, 0, 0, KZ_ROP_COPY); },
        [&] { BitBlt(dst, 0, 0, kWidth, kHeight, src, 0, 0, SRCCOPY); });
    {
      // Once the surface address is out, the copy compares the pixels before each draw.
      ICanvas* surface = nullptr;
      long address = 0;
      converted->GetCanvas(&surface);
      surface->GetSurface(&address);
      surface->Release();
      report(
          "DrawImage 640x480, 2-bit, surface handed out", 200,
          [&] { canvas->DrawImage(0, 0, kWidth, kHeight, converted, 0, 0, KZ_ROP_COPY); },
          [&] { BitBlt(dst, 0, 0, kWidth, kHeight, src, 0, 0, SRCCOPY); });
    }
    canvas->put_BrushColor(0x336699);
    auto made_per_draw = [&](const std::function<void()>& draw) {
      return [&, draw] {
        HPEN pen = CreatePen(PS_SOLID, 1, 0);
        HBRUSH brush = CreateSolidBrush(0x336699);
        HGDIOBJ old_pen = SelectObject(dst, pen), old_brush = SelectObject(dst, brush);
        draw();
        SelectObject(dst, old_pen);
        SelectObject(dst, old_brush);
        DeleteObject(pen);
        DeleteObject(brush);
      };
    };
    auto rectangle = [&] { Rectangle(dst, 10, 10, 42, 42); };
    auto line = [&] {
      const POINT points[2] = {{0, 0}, {100, 0}};
      Polyline(dst, points, 2);
    };
    report(
        "DrawRectangle 32x32 filled / pen made per draw", 20000, [&] { canvas->DrawRectangle(10, 10, 32, 32); },
        made_per_draw(rectangle));
    report(
        "DrawLine 100 px / pen made per draw", 20000, [&] { canvas->DrawLine(0, 0, 100, 0); }, made_per_draw(line));
    report(
        "Pixel put / SetPixel", 50000, [&] { canvas->put_Pixel(5, 5, 0xFF); }, [&] { SetPixel(dst, 5, 5, 0xFF); });
    {
      HPEN pen = CreatePen(PS_SOLID, 1, 0);
      HBRUSH brush = CreateSolidBrush(0x336699);
      HGDIOBJ old_pen = SelectObject(dst, pen), old_brush = SelectObject(dst, brush);
      report(
          "DrawRectangle 32x32 filled / pen selected", 20000, [&] { canvas->DrawRectangle(10, 10, 32, 32); },
          rectangle);
      report(
          "DrawLine 100 px / pen selected", 20000, [&] { canvas->DrawLine(0, 0, 100, 0); }, line);
      SelectObject(dst, old_pen);
      SelectObject(dst, old_brush);
      DeleteObject(pen);
      DeleteObject(brush);
    }

    DeleteDC(dst);
    DeleteDC(src);
    DeleteObject(plain_target);
    DeleteObject(plain_source);
    canvas->Release();
    target->Release();
    own->Release();
    converted->Release();
  }
  CoUninitialize();
  return 0;
}
