// Canvas throughput as ratios against plain GDI loops doing the same work in the same run.
#include <windows.h>
#include <cstdio>
#include <functional>

#include "graphics/factory/image_factory_internal.h"
#include "tests/test_host.h"

namespace {

constexpr short kWidth = 640, kHeight = 480;

double seconds(int rounds, const std::function<void()>& work) {
  LARGE_INTEGER frequency, start, end;
  QueryPerformanceFrequency(&frequency);
  QueryPerformanceCounter(&start);
  for (int i = 0; i < rounds; ++i) work();
  GdiFlush();
  QueryPerformanceCounter(&end);
  return double(end.QuadPart - start.QuadPart) / double(frequency.QuadPart);
}

void report(const char* name, int rounds, const std::function<void()>& canvas, const std::function<void()>& gdi) {
  double ours = seconds(rounds, canvas), plain = seconds(rounds, gdi);
  std::printf("%-36s canvas %8.3f ms  gdi %8.3f ms  ratio %5.2f\n", name, ours * 1000 / rounds, plain * 1000 / rounds,
              ours / plain);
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
    factory->CreateImage(kWidth, kHeight, 24, 0, 0, 0, 0, &own);        // its own DIB section
    factory->CreateImage(kWidth, kHeight, 2, 0, 0, 0, 0, &converted);   // converted on every draw
    ICanvas* canvas = nullptr;
    target->GetCanvas(&canvas);

    // The baselines draw into an equal DIB section through their own memory contexts.
    BITMAPINFO info = {{sizeof(BITMAPINFOHEADER), kWidth, -kHeight, 1, 24, BI_RGB}};
    void* bits = nullptr;
    HDC screen = GetDC(nullptr);
    HBITMAP plain_target = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HBITMAP plain_source = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    ReleaseDC(nullptr, screen);
    HDC dst = CreateCompatibleDC(nullptr), src = CreateCompatibleDC(nullptr);
    SelectObject(dst, plain_target);
    SelectObject(src, plain_source);

    report("DrawImage, own DIB section", 200,
           [&] { canvas->DrawImage(0, 0, kWidth, kHeight, own, 0, 0, KZ_ROP_COPY); },
           [&] { BitBlt(dst, 0, 0, kWidth, kHeight, src, 0, 0, SRCCOPY); });
    report("DrawImage, 2-bit converted", 50,
           [&] { canvas->DrawImage(0, 0, kWidth, kHeight, converted, 0, 0, KZ_ROP_COPY); },
           [&] { BitBlt(dst, 0, 0, kWidth, kHeight, src, 0, 0, SRCCOPY); });
    canvas->put_BrushColor(0x336699);
    report("DrawRectangle 32x32 (filled)", 20000, [&] { canvas->DrawRectangle(10, 10, 32, 32); },
           [&] {
             HPEN pen = CreatePen(PS_SOLID, 1, 0);
             HBRUSH brush = CreateSolidBrush(0x336699);
             HGDIOBJ old_pen = SelectObject(dst, pen), old_brush = SelectObject(dst, brush);
             Rectangle(dst, 10, 10, 42, 42);
             SelectObject(dst, old_pen);
             SelectObject(dst, old_brush);
             DeleteObject(pen);
             DeleteObject(brush);
           });
    report("DrawLine 100 px", 20000, [&] { canvas->DrawLine(0, 0, 100, 50); },
           [&] {
             HPEN pen = CreatePen(PS_SOLID, 1, 0);
             HGDIOBJ old_pen = SelectObject(dst, pen);
             const POINT points[2] = {{0, 0}, {100, 50}};
             Polyline(dst, points, 2);
             SelectObject(dst, old_pen);
             DeleteObject(pen);
           });
    report("Pixel put", 50000, [&] { canvas->put_Pixel(5, 5, 0xFF); }, [&] { SetPixel(dst, 5, 5, 0xFF); });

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
