// Pixel layout of every depth, grey ramps, palettes and compatible copies.
#include <cstring>
#include <vector>

#include "tests/graphics/graphics_fixture.h"

namespace kztest {
namespace {

using Images = GraphicsTest;

// The address arrives as a long and is widened through INT_PTR to pointer size before the cast.
// The tests below pass a temporary canvas that is released at the end of the statement and go on
// using the pointer, so it has to stay valid for as long as the image lives.
uint8_t* surface_of(ICanvas* canvas) {
  long address = 0;
  EXPECT_HRESULT_SUCCEEDED(canvas->GetSurface(&address));
  return reinterpret_cast<uint8_t*>(static_cast<INT_PTR>(address));
}

// The pitch is the row's bits rounded up to whole 32-bit units: 3 pixels of 24 bits make 72 bits,
// or 9 bytes, and so 12; 33 pixels of 1 bit spill into a second unit and give 8.
TEST_F(Images, RowsArePaddedToFourBytes) {
  struct {
    short width, depth;
    long pitch;
  } cases[] = {{3, 24, 12}, {3, 2, 4}, {3, 1, 4}, {9, 4, 8}, {5, 8, 8}, {3, 16, 8}, {3, 32, 12}, {33, 1, 8}};
  for (auto t : cases) {
    Ref<IImage> i(image(t.width, 2, t.depth));
    long pitch = 0, depth = 0;
    Ref<ICanvas> c(canvas_of(i.get()));
    ASSERT_HRESULT_SUCCEEDED(c->get_SurfacePitch(&pitch));
    c->get_SurfaceDepth(&depth);
    EXPECT_EQ(t.pitch, pitch) << t.width << " x " << t.depth;
    EXPECT_EQ(t.depth, depth);
  }
}

TEST_F(Images, BadSizesAndDepthsAreRefused) {
  struct {
    short width, height, depth;
  } cases[] = {{0, 4, 24}, {4, -1, 24}, {4, 4, 3}, {4, 4, 64}};
  for (auto t : cases) {
    Ref<IImage> i;
    // The factory is called directly because image() expects success. A refusal must also leave
    // the out pointer null.
    EXPECT_EQ(E_INVALIDARG, factory_->CreateImage(t.width, t.height, t.depth, 0, 0, 0, 0, i.put()));
    EXPECT_FALSE(i);
  }
}

// The masks an image keeps are those its pixels can hold, as the BMP reader takes them; a
// script's &HF800 is the Integer -2048 and stands for 0xF800.
TEST_F(Images, MasksAreTakenAsWrittenAndRefusedOutsideThePixel) {
  struct {
    const char* name;
    short depth;
    long red, green, blue;
    HRESULT result;
    long kept_red, kept_green;  // when made
  } cases[] = {
      {"5-6-5", 16, 0xF800, 0x07E0, 0x001F, S_OK, 0xF800, 0x07E0},
      {"5-5-5", 16, 0x7C00, 0x03E0, 0x001F, S_OK, 0x7C00, 0x03E0},
      {"the default of 16 bits", 16, 0, 0, 0, S_OK, 0xF800, 0x07E0},
      {"a script's &HF800", 16, -2048, 0x07E0, 0x001F, S_OK, 0xF800, 0x07E0},
      {"a script's &HFF00 in 24 bits", 24, 0xFF0000, -256, 0xFF, S_OK, 0xFF0000, 0xFF00},
      {"8-8-8 in 32 bits, red highest", 32, static_cast<long>(0xFF000000), 0x00FF00, 0x0000FF, S_OK,
       static_cast<long>(0xFF000000), 0xFF00},
      {"a blue mask past 16 bits", 16, 0xF800, 0x07E0, 0x1F0000, E_INVALIDARG, 0, 0},
      {"a mask past 24 bits", 24, static_cast<long>(0xFF000000), 0x00FF00, 0x0000FF, E_INVALIDARG, 0, 0},
      {"a red mask of 17 bits", 16, static_cast<long>(0xFFFF0000), 0x07E0, 0x001F, E_INVALIDARG, 0, 0},
      {"masks that share bits", 16, 0xF800, 0x0FE0, 0x001F, E_INVALIDARG, 0, 0},
      {"a mask in two runs", 16, 0xF001, 0x07E0, 0x001E, E_INVALIDARG, 0, 0},
      {"masks mean nothing to indexed pixels", 8, static_cast<long>(0xFFFF0000), 7, 7, S_OK, 0, 0},
  };
  for (auto t : cases) {
    SCOPED_TRACE(t.name);
    Ref<IImage> i;
    EXPECT_EQ(t.result, factory_->CreateImage(4, 4, t.depth, 0, t.red, t.green, t.blue, i.put()));
    ASSERT_EQ(t.result == S_OK, bool(i));
    if (!i || t.depth < 16) continue;
    Ref<ICanvas> c(canvas_of(i.get()));
    long red = 0, green = 0;
    c->get_SurfaceRedMask(&red);
    c->get_SurfaceGreenMask(&green);
    EXPECT_EQ(t.kept_red, red);
    EXPECT_EQ(t.kept_green, green);
  }
}

// The grey levels an indexed image draws for its pixel values, via a 24-bit canvas.
std::vector<long> drawn_levels(GraphicsTest& test, IImage* source, short count) {
  // canvas() replaces target_ and erases it to white, so a source that fails to draw would read as
  // 0xFF. The mask takes the red byte alone, which is enough because a grey has three equal
  // channels.
  Ref<ICanvas2> target(test.canvas(count, 1));
  EXPECT_HRESULT_SUCCEEDED(target->DrawImage(0, 0, count, 1, source, 0, 0, KZ_ROP_COPY));
  std::vector<long> levels;
  for (short x = 0; x < count; ++x) levels.push_back(GraphicsTest::pixel(target.get(), x, 0) & 0xFF);
  return levels;
}

TEST_F(Images, TwoBitPixelsDrawAsGreysThroughTheConversion) {
  Ref<IImage> i(image(4, 1, 2));
  // The leftmost pixel sits in the top two bits, so 0x1B is 00 01 10 11. Value v draws as 255 - 85
  // * v, which makes 0 white and 3 black.
  surface_of(Ref<ICanvas>(canvas_of(i.get())).get())[0] = 0x1B;  // values 0, 1, 2, 3
  EXPECT_EQ((std::vector<long>{0xFF, 0xAA, 0x55, 0x00}), drawn_levels(*this, i.get(), 4));
}

// The 24-bit copy of a 2-bit image is kept between draws, and pixels written through the
// surface address after a draw show in the next one.
TEST_F(Images, TwoBitImagesRedrawWhatTheSurfaceHoldsNow) {
  Ref<IImage> i(image(4, 1, 2));
  // The new image's zero bits draw white, and this first draw makes the conversion happen before
  // anything is written.
  EXPECT_EQ((std::vector<long>{0xFF, 0xFF, 0xFF, 0xFF}), drawn_levels(*this, i.get(), 4));
  struct Write {
    uint8_t byte;
    std::vector<long> levels;
  } writes[] = {
      {0x1B, {0xFF, 0xAA, 0x55, 0x00}},
      {0x1B, {0xFF, 0xAA, 0x55, 0x00}},  // unchanged: drawn from the kept copy
      {0xE4, {0x00, 0x55, 0xAA, 0xFF}},
      {0x03, {0xFF, 0xFF, 0xFF, 0x00}},  // only the last pixel differs from blank
  };
  // The address is fetched once and reused across draws, so no call on the image announces a
  // write. A changed byte has to be noticed from the contents alone.
  uint8_t* bits = surface_of(Ref<ICanvas>(canvas_of(i.get())).get());
  for (const Write& w : writes) {
    bits[0] = w.byte;
    EXPECT_EQ(w.levels, drawn_levels(*this, i.get(), 4)) << std::hex << int(w.byte);
  }
}

// The same over many pages of pixels, which the system watches for writes: a write in any
// page after a draw shows in the next draw, and draws with no write between them show the
// same picture.
TEST_F(Images, TwoBitImagesRedrawWritesInAnyPageOfTheSurface) {
  const short width = 640, height = 480;  // 160 bytes a row, 19 pages
  Ref<IImage> i(image(width, height, 2));
  uint8_t* bits = surface_of(Ref<ICanvas>(canvas_of(i.get())).get());
  Ref<ICanvas2> target(canvas(width, height));
  struct Write {
    short x, y;  // the first of the four pixels of the byte written
  } writes[] = {{0, 0}, {320, 200}, {636, 479}, {4, 25}, {636, 479}};
  for (const Write& w : writes) {
    SCOPED_TRACE(std::to_string(w.x) + "," + std::to_string(w.y));
    ASSERT_HRESULT_SUCCEEDED(target->DrawImage(0, 0, width, height, i.get(), 0, 0, KZ_ROP_COPY));
    EXPECT_EQ(GraphicsTest::pixel(target.get(), w.x + 3, w.y) & 0xFF, 0xFF) << "blank before the write";
    bits[w.y * 160 + w.x / 4] = 0x03;  // the byte's last pixel black
    for (int draw = 0; draw < 2; ++draw) {
      ASSERT_HRESULT_SUCCEEDED(target->DrawImage(0, 0, width, height, i.get(), 0, 0, KZ_ROP_COPY));
      EXPECT_EQ(GraphicsTest::pixel(target.get(), w.x + 3, w.y) & 0xFF, 0x00) << "draw " << draw;
      EXPECT_EQ(GraphicsTest::pixel(target.get(), w.x, w.y) & 0xFF, 0xFF) << "draw " << draw;
    }
    bits[w.y * 160 + w.x / 4] = 0x00;
  }
}

TEST_F(Images, FourBitImagesRampFromWhiteToBlack) {
  Ref<IImage> i(image(16, 1, 4));
  uint8_t* bits = surface_of(Ref<ICanvas>(canvas_of(i.get())).get());
  // Two pixels share a byte with the left one in the high nibble: v = 3 writes 0x67, pixels 6 and
  // 7.
  for (int v = 0; v < 8; ++v) bits[v] = static_cast<uint8_t>((2 * v) << 4 | (2 * v + 1));
  GdiFlush();
  std::vector<long> expected;
  // Fifteen steps of 17 span 255 exactly, so value 1 is 238 and value 15 is 0.
  for (int v = 0; v < 16; ++v) expected.push_back(255 - 17 * v);
  EXPECT_EQ(expected, drawn_levels(*this, i.get(), 16));
}

TEST_F(Images, SixteenBitPixelsUseTheirMasks) {
  Ref<IImage> i(image(2, 1, 16));
  uint8_t* bits = surface_of(Ref<ICanvas>(canvas_of(i.get())).get());
  // The bytes are little-endian words, 0xF800 and 0x001F. image() passes zero masks at this depth,
  // so the layout under test is the default one.
  const uint8_t pixels[] = {0x00, 0xF8, 0x1F, 0x00};  // 5-6-5 red, then blue
  std::memcpy(bits, pixels, sizeof pixels);
  GdiFlush();
  Ref<ICanvas2> target(canvas(2, 1));
  target->DrawImage(0, 0, 2, 1, i.get(), 0, 0, KZ_ROP_COPY);
  EXPECT_EQ(kRed, pixel(target.get(), 0, 0));
  EXPECT_EQ(kBlue, pixel(target.get(), 1, 0));
}

TEST_F(Images, PaletteIndexesAreChecked) {
  Ref<IImage> i(image(4, 4, 8));
  Ref<IPalette> palette;
  ASSERT_HRESULT_SUCCEEDED(i->get_Palette(palette.put()));
  short entries = 0;
  palette->get_NumEntries(&entries);
  EXPECT_EQ(256, entries);
  // A marker value that the refused reads must leave untouched.
  long value = 0x123456;
  EXPECT_EQ(E_INVALIDARG, palette->get_PaletteEntry(256, &value));
  EXPECT_EQ(E_INVALIDARG, palette->get_PaletteEntry(-1, &value));
  EXPECT_EQ(E_INVALIDARG, palette->put_PaletteEntry(256, 0));
  EXPECT_EQ(0x123456, value);
  // Entries are written as 0x00RRGGBB while the search takes 0x00BBGGRR, so a missed swap would
  // look for another colour. Index 255 also covers the last valid entry.
  ASSERT_HRESULT_SUCCEEDED(palette->put_PaletteEntry(255, 0x00FF8000));
  short nearest = -1;
  ASSERT_HRESULT_SUCCEEDED(palette->GetNearestPaletteIndex(0x0080FF, &nearest));  // the same colour, Win32 order
  EXPECT_EQ(255, nearest);
}

TEST_F(Images, ImagesWithoutPaletteSayNo) {
  Ref<IImage> i(image(4, 4, 24));
  Ref<IPalette> palette;
  EXPECT_EQ(E_FAIL, i->get_Palette(palette.put()));
}

TEST_F(Images, MakeCompatibleKeepsThePixels) {
  Ref<IImage> i(image(4, 1, 2));
  surface_of(Ref<ICanvas>(canvas_of(i.get())).get())[0] = 0x1B;
  Ref<ICanvas2> screenlike(canvas(4, 1));
  EXPECT_EQ(E_POINTER, i->MakeCompatible(nullptr));
  ASSERT_HRESULT_SUCCEEDED(i->MakeCompatible(screenlike.get()));
  long depth = 0;
  // The canvas is asked for again after the conversion. The depth expected is the screen's, not
  // that of the 24-bit canvas passed in.
  Ref<ICanvas>(canvas_of(i.get()))->get_SurfaceDepth(&depth);
  HDC screen = GetDC(nullptr);
  EXPECT_EQ(GetDeviceCaps(screen, BITSPIXEL), depth);
  ReleaseDC(nullptr, screen);
  EXPECT_EQ((std::vector<long>{0xFF, 0xAA, 0x55, 0x00}), drawn_levels(*this, i.get(), 4));
}

TEST_F(Images, CanvasesWithoutSurfaceRefuseSurfaceQueries) {
  Ref<IImage> i(image(4, 4, 24));
  Ref<ICanvas> c(canvas_of(i.get()));
  // The canvas outlives its image here, and its surface queries must then fail instead of giving
  // out an address that is gone.
  i.reset();
  long value = 0;
  EXPECT_EQ(E_FAIL, c->GetSurface(&value));
  EXPECT_EQ(E_FAIL, c->get_SurfacePitch(&value));
}

}  // namespace
}  // namespace kztest
