// Images and palettes that the shell hands out: picture files without a loader of
// their own come through the system's picture loader as 24-bit images of the same
// pixels, the screen's palette reaches scripts and canvases alike, and the shell's
// temporary canvas buffers drawing until an area of it is copied back.
#include <windows.h>
#include <gtest/gtest.h>
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "tests/test_host.h"

namespace kztest {
namespace {

// A bottom-up 24-bit device-independent bitmap file of the given pixels (0x00BBGGRR, top row first).
void write_picture(const std::wstring& path, int width, int height, const std::vector<uint32_t>& pixels) {
  // Bitmap rows are padded to a multiple of four bytes: 3 pixels take 9 bytes and (9 + 3) & ~3
  // gives 12, 2 pixels take 6 bytes and give 8.
  int row = (width * 3 + 3) & ~3;
  BITMAPFILEHEADER file = {};
  BITMAPINFOHEADER info = {};
  info.biSize = sizeof(info);
  info.biWidth = width;
  info.biHeight = height;
  info.biPlanes = 1;
  info.biBitCount = 24;
  info.biSizeImage = row * height;
  file.bfType = 0x4D42;
  file.bfOffBits = sizeof(file) + sizeof(info);
  file.bfSize = file.bfOffBits + info.biSizeImage;
  std::vector<uint8_t> bits(info.biSizeImage);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      uint32_t c = pixels[y * width + x];
      // The top row of the input goes last in the file. With 3 by 2 pixels, (2, 0) lands at 1 * 12
      // + 2 * 3 = 18 and (0, 1) at 0.
      uint8_t* p = &bits[(height - 1 - y) * row + x * 3];
      p[0] = static_cast<uint8_t>(c >> 16);  // blue
      p[1] = static_cast<uint8_t>(c >> 8);   // green
      p[2] = static_cast<uint8_t>(c);        // red
    }
  }
  std::ofstream out(std::string(path.begin(), path.end()), std::ios::binary);
  out.write(reinterpret_cast<const char*>(&file), sizeof(file));
  out.write(reinterpret_cast<const char*>(&info), sizeof(info));
  out.write(reinterpret_cast<const char*>(bits.data()), bits.size());
}

// GetTempPathW ends the folder with a backslash, so the name can be appended directly. The tests
// delete the files they write there.
std::wstring scratch(const wchar_t* name) {
  WCHAR folder[MAX_PATH];
  GetTempPathW(MAX_PATH, folder);
  return std::wstring(folder) + name;
}

class ShellImages : public ModuleTest {
 protected:
  void SetUp() override {
    ModuleTest::SetUp();
    ASSERT_HRESULT_SUCCEEDED(host_.create<IShell2>(L"CShell", shell_.put()));
  }
  // The result is kept until the BSTR is freed, so the string is released whether loading succeeds
  // or fails. The caller owns the image that comes back.
  HRESULT load(const std::wstring& path, IImage** image) {
    BSTR name = SysAllocString(path.c_str());
    HRESULT hr = shell_->LoadImage(name, image);
    SysFreeString(name);
    return hr;
  }
  Ref<IShell2> shell_;
};

// Three pixels a row make padding necessary, and two rows show whether the picture is upside down.
// The last colour, 0x336699, has three different bytes, so swapped channels would show as well.
TEST_F(ShellImages, APictureFileKeepsItsSizeAndPixels) {
  const std::vector<uint32_t> pixels = {0x0000FF, 0x00FF00, 0xFF0000,  // red, green, blue
                                        0x000000, 0xFFFFFF, 0x336699};
  std::wstring path = scratch(L"kz_picture.dib");
  write_picture(path, 3, 2, pixels);
  Ref<IImage> image;
  ASSERT_HRESULT_SUCCEEDED(load(path, image.put()));
  short width = 0, height = 0;
  image->get_Width(&width);
  image->get_Height(&height);
  EXPECT_EQ(width, 3);
  EXPECT_EQ(height, 2);
  Ref<ICanvas> canvas;
  ASSERT_HRESULT_SUCCEEDED(image->GetCanvas(canvas.put()));
  for (short y = 0; y < 2; ++y) {
    for (short x = 0; x < 3; ++x) {
      // No 24-bit colour equals -1, so a get_Pixel that succeeds without writing a colour still
      // fails the comparison.
      long color = -1;
      ASSERT_HRESULT_SUCCEEDED(canvas->get_Pixel(x, y, &color));
      EXPECT_EQ(static_cast<uint32_t>(color), pixels[y * 3 + x]) << "pixel " << x << "," << y;
    }
  }
  DeleteFileW(path.c_str());
}

TEST_F(ShellImages, AnOptimizedPictureDrawsTheSame) {
  std::wstring path = scratch(L"kz_optimized.dib");
  write_picture(path, 2, 1, {0x0000FF, 0x336699});
  Ref<ICanvas> screen;
  ASSERT_HRESULT_SUCCEEDED(shell_->GetScreenCanvas(screen.put()));
  BSTR name = SysAllocString(path.c_str());
  Ref<IImage> image;
  // The result is checked only after SysFreeString, because a failed ASSERT leaves the test at
  // once and would leave the string allocated.
  HRESULT hr = shell_->LoadOptimizedImage(name, screen.get(), image.put());
  Ref<IImage> none;
  // The canvas to optimize for is required: the same file that loads with the screen canvas is
  // refused without one.
  EXPECT_EQ(shell_->LoadOptimizedImage(name, nullptr, none.put()), E_POINTER);
  SysFreeString(name);
  ASSERT_HRESULT_SUCCEEDED(hr);
  Ref<ICanvas> canvas;
  ASSERT_HRESULT_SUCCEEDED(image->GetCanvas(canvas.put()));
  long left = -1, right = -1;
  canvas->get_Pixel(0, 0, &left);
  canvas->get_Pixel(1, 0, &right);
  EXPECT_EQ(left, 0x0000FF);
  EXPECT_EQ(right, 0x336699);
  DeleteFileW(path.c_str());
}

TEST_F(ShellImages, RefusesWhatItCannotLoad) {
  std::wstring garbage = scratch(L"kz_not_a_picture.jpg");
  // The temporary stream closes at the end of this statement, so the text is on disk before the
  // loop tries to load it.
  std::ofstream(std::string(garbage.begin(), garbage.end())) << "not a picture";
  // Covers missing files under several extensions, one of them in capitals, a file that exists but
  // holds plain text, and an empty path. Each must fail and leave the image reference empty.
  const std::wstring cases[] = {scratch(L"kz_missing.gif"), garbage, scratch(L"kz_missing.png"),
                                scratch(L"kz_missing.BMP"), L""};
  for (const std::wstring& path : cases) {
    Ref<IImage> image;
    EXPECT_TRUE(FAILED(load(path, image.put()))) << std::string(path.begin(), path.end());
    EXPECT_FALSE(image);
  }
  DeleteFileW(garbage.c_str());
}

TEST_F(ShellImages, TheScreenPaletteIsTheOneTheScreenCanvasReports) {
  Ref<IPalette> fromShell, fromCanvas;
  Ref<ICanvas> screen;
  ASSERT_HRESULT_SUCCEEDED(shell_->get_ScreenPalette(fromShell.put()));
  ASSERT_HRESULT_SUCCEEDED(shell_->GetScreenCanvas(screen.put()));
  ASSERT_HRESULT_SUCCEEDED(screen->get_Palette(fromCanvas.put()));
  short count = 0;
  ASSERT_HRESULT_SUCCEEDED(fromShell->get_NumEntries(&count));
  EXPECT_EQ(count, 256);
  PALETTEENTRY system[256] = {};
  HDC dc = GetDC(nullptr);
  // The system's entries are compared only when all 256 could be read; otherwise the test only
  // checks that the shell's palette and the canvas's agree.
  bool hasPalette = GetSystemPaletteEntries(dc, 0, 256, system) == 256;
  ReleaseDC(nullptr, dc);
  for (short i = 0; i < count; ++i) {
    // The starting values differ, so two getters that both write nothing cannot pass as equal.
    long a = -1, b = -2;
    fromShell->get_PaletteEntry(i, &a);
    fromCanvas->get_PaletteEntry(i, &b);
    EXPECT_EQ(a, b) << "entry " << i;
    if (hasPalette) {
      // Palette entries carry red in the high byte, the reverse of the pixel colours above: red
      // 0x12, green 0x34, blue 0x56 gives 0x123456.
      long expected = (system[i].peRed << 16) | (system[i].peGreen << 8) | system[i].peBlue;
      EXPECT_EQ(a, expected) << "entry " << i;
    }
  }
}

// Starts each test with a white 20 by 10 image whose canvas, paint_, stands for the target of the
// temporary canvas. Red drawn on the temporary canvas then shows on paint_ exactly where it was
// copied back.
class TempCanvas : public ShellImages {
 protected:
  void SetUp() override {
    ShellImages::SetUp();
    ASSERT_HRESULT_SUCCEEDED(shell_->CreateImage(20, 10, 24, VARIANT_FALSE, 0, 0, 0, image_.put()));
    ASSERT_HRESULT_SUCCEEDED(image_->GetCanvas(paint_.put()));
    fill(paint_.get(), 0, 0, 20, 10, kWhite);
  }
  // Pen and brush get the same colour, so the outline does not differ from the inside and the
  // whole rectangle can be probed.
  static void fill(ICanvas* canvas, short x, short y, short w, short h, long color) {
    canvas->put_PenColor(color);
    canvas->put_BrushColor(color);
    canvas->put_BrushStyle(KZ_BRUSH_FILLED);
    canvas->DrawRectangle(x, y, w, h);
  }
  // Reads paint_ and not the temporary canvas, so it reports only what has been copied back.
  long pixel(short x, short y) {
    long color = -1;
    paint_->get_Pixel(x, y, &color);
    return color;
  }
  static constexpr long kWhite = 0xFFFFFF, kRed = 0x0000FF;
  Ref<IImage> image_;
  Ref<ICanvas> paint_;
};

TEST_F(TempCanvas, DrawingWaitsUntilItsAreaIsCopiedBack) {
  paint_->put_XOffset(3);  // the temporary canvas draws with the same offsets
  Ref<ICanvas> temp;
  ASSERT_HRESULT_SUCCEEDED(shell_->GetTempCanvas(paint_.get(), temp.put()));
  short xOffset = 0;
  temp->get_XOffset(&xOffset);
  EXPECT_EQ(xOffset, 3);
  fill(temp.get(), 0, 0, 4, 4, kRed);
  EXPECT_EQ(pixel(1, 1), kWhite) << "nothing reaches the paint canvas before the copy";
  // The red square covers 0 to 3 both ways but the copy names only 0 to 1, so (1, 1) turns red
  // while (2, 2), red in the buffer, stays white on the paint canvas.
  ASSERT_HRESULT_SUCCEEDED(shell_->UpdateTempCanvas(nullptr, paint_.get(), temp.get(), 0, 0, 2, 2));
  EXPECT_EQ(pixel(1, 1), kRed);
  EXPECT_EQ(pixel(2, 2), kWhite) << "only the named area is copied";
}

TEST_F(TempCanvas, TheCopyStaysInsideTheClipRectangle) {
  Ref<ICanvas> temp;
  ASSERT_HRESULT_SUCCEEDED(shell_->GetTempCanvas(paint_.get(), temp.put()));
  fill(temp.get(), 0, 0, 20, 10, kRed);
  // The clip is set after the red was drawn, so it is the copy that has to respect it. Starting at
  // 5 with width 5 it lets columns 5 to 9 through; the probes at 4 and 10 lie just outside.
  paint_->SetClipRect(5, 0, 5, 10);
  ASSERT_HRESULT_SUCCEEDED(shell_->UpdateTempCanvas(nullptr, paint_.get(), temp.get(), 0, 0, 20, 10));
  // The clip is opened to the whole image again before the pixels outside the narrow one are read.
  paint_->SetClipRect(0, 0, 20, 10);
  EXPECT_EQ(pixel(4, 5), kWhite);
  EXPECT_EQ(pixel(5, 5), kRed);
  EXPECT_EQ(pixel(9, 5), kRed);
  EXPECT_EQ(pixel(10, 5), kWhite);
}

// The buffer is the shell's: its canvas does not keep the shell, and the shell still
// goes with its last reference.
TEST_F(TempCanvas, TheBufferDoesNotKeepTheShellAlive) {
  Ref<ICanvas> temp;
  ASSERT_HRESULT_SUCCEEDED(shell_->GetTempCanvas(paint_.get(), temp.put()));
  temp.reset();
  paint_.reset();
  image_.reset();
  // The test takes one reference of its own before shell_ lets go, so its Release returns what
  // others still hold. Any reference kept by the buffer or its canvas would make that more than 0.
  IShell2* shell = shell_.get();
  shell->AddRef();
  shell_.reset();
  EXPECT_EQ(shell->Release(), 0u);
}

TEST_F(TempCanvas, RefusesCanvasesItDidNotMake) {
  Ref<ICanvas> temp;
  EXPECT_EQ(shell_->GetTempCanvas(nullptr, temp.put()), E_POINTER);
  EXPECT_FALSE(temp);
  EXPECT_EQ(shell_->UpdateTempCanvas(nullptr, paint_.get(), nullptr, 0, 0, 1, 1), E_POINTER);
  // The paint canvas is a valid pointer but did not come from GetTempCanvas, hence E_INVALIDARG
  // where a null canvas gets E_POINTER.
  EXPECT_EQ(shell_->UpdateTempCanvas(nullptr, paint_.get(), paint_.get(), 0, 0, 1, 1), E_INVALIDARG);
}

}  // namespace
}  // namespace kztest
