#pragma once
// Images and canvases made through the module's image factory, with pixels read back.
#include <windows.h>
#include <gtest/gtest.h>

#include "graphics/canvas/canvas_internal.h"
#include "graphics/factory/image_factory_internal.h"
#include "tests/test_host.h"

namespace kztest {

constexpr long kWhite = 0xFFFFFF, kBlack = 0x000000, kRed = 0x0000FF, kGreen = 0x00FF00, kBlue = 0xFF0000;

class GraphicsTest : public ModuleTest {
 public:
  void SetUp() override {
    ModuleTest::SetUp();
    ASSERT_HRESULT_SUCCEEDED(host_.create(L"CImageFactory", factory_.put()));
  }

  // A new image of depth bits per pixel (a new reference); masks take the depth's usual layout.
  IImage* image(short width, short height, short depth) {
    IImage* result = nullptr;
    EXPECT_HRESULT_SUCCEEDED(factory_->CreateImage(width, height, depth, depth == 8 ? 0xFF : 0, 0, 0, 0, &result));
    return result;
  }

  // The canvas of a new 24-bit image, erased to background.
  // (A new reference.) The image stays alive as target_.
  ICanvas2* canvas(short width, short height, long background = kWhite) {
    *target_.put() = image(width, height, 24);
    Ref<ICanvas> plain;
    EXPECT_HRESULT_SUCCEEDED(target_->GetCanvas(plain.put()));
    ICanvas2* result = nullptr;
    EXPECT_HRESULT_SUCCEEDED(plain->QueryInterface(IID_ICanvas2, reinterpret_cast<void**>(&result)));
    fill(result, background);
    return result;
  }

  // The image's own canvas (a new reference).
  static ICanvas* canvas_of(IImage* image) {
    ICanvas* result = nullptr;
    EXPECT_HRESULT_SUCCEEDED(image->GetCanvas(&result));
    return result;
  }

  static void fill(ICanvas* canvas, long color) {
    canvas->put_BrushColor(color);
    canvas->Erase();
  }

  static long pixel(ICanvas* canvas, short x, short y) {
    long value = -1;
    EXPECT_HRESULT_SUCCEEDED(canvas->get_Pixel(x, y, &value));
    return value;
  }

  // Pixels of color inside (0, 0, width, height).
  static int count(ICanvas* canvas, short width, short height, long color) {
    int found = 0;
    for (short y = 0; y < height; ++y)
      for (short x = 0; x < width; ++x) found += pixel(canvas, x, y) == color;
    return found;
  }

  Ref<kz::IImageFactoryInternal> factory_;
  Ref<IImage> target_;
};

}  // namespace kztest
