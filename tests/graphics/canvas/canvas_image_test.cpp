// Images drawn onto canvases: clamping, transparency and the wrong kind of source.
#include "tests/graphics/graphics_fixture.h"

namespace kztest {
namespace {

using CanvasImage = GraphicsTest;

TEST_F(CanvasImage, SourceAreaIsCutAtTheImageEdge) {
  Ref<IImage> source(image(8, 8, 24));
  Ref<ICanvas> pen(canvas_of(source.get()));
  fill(pen.get(), kRed);
  Ref<ICanvas2> c(canvas(16, 8));
  // The source is 8 wide and the copy starts at its column 4, so only 4 of the 16 requested
  // columns exist. They give 4 * 8 = 32 red pixels in columns 0 to 3, and column 4 must keep the
  // white the canvas was erased to.
  ASSERT_HRESULT_SUCCEEDED(c->DrawImage(0, 0, 16, 8, source.get(), 4, 0, KZ_ROP_COPY));
  EXPECT_EQ(4 * 8, count(c.get(), 16, 8, kRed));
  EXPECT_EQ(kRed, pixel(c.get(), 3, 7));
  EXPECT_EQ(kWhite, pixel(c.get(), 4, 0));
}

TEST_F(CanvasImage, MaskedImageKeepsTheBackgroundWhereTransparent) {
  Ref<IImage> source(image(4, 1, 24));
  Ref<ICanvas> pen(canvas_of(source.get()));
  fill(pen.get(), kGreen);
  pen->put_Pixel(1, 0, kRed);
  source->put_Masked(VARIANT_TRUE);
  source->put_TransparentColor(kRed);
  Ref<ICanvas2> c(canvas(4, 1, kBlue));
  // Source pixel 1 holds the transparent colour, so the canvas's blue has to show there while the
  // other three pixels are copied.
  ASSERT_HRESULT_SUCCEEDED(c->DrawImage(0, 0, 4, 1, source.get(), 0, 0, KZ_ROP_COPY));
  const long expected[] = {kGreen, kBlue, kGreen, kGreen};
  for (short x = 0; x < 4; ++x) EXPECT_EQ(expected[x], pixel(c.get(), x, 0)) << x;
  EXPECT_EQ(kRed, pixel(pen.get(), 1, 0)) << "the source is restored";
}

TEST_F(CanvasImage, ScaledImageStretches) {
  Ref<IImage> source(image(2, 1, 24));
  Ref<ICanvas> pen(canvas_of(source.get()));
  pen->put_Pixel(0, 0, kRed);
  pen->put_Pixel(1, 0, kGreen);
  Ref<ICanvas2> c(canvas(8, 2));
  // Two source pixels across 8 columns become 4 columns each, and over 2 rows that is 8 pixels of
  // either colour. The counts don't check which side each colour lands on.
  ASSERT_HRESULT_SUCCEEDED(c->DrawScaledImage(0, 0, 8, 2, source.get(), 0, 0, 2, 1, KZ_ROP_COPY));
  EXPECT_EQ(8, count(c.get(), 8, 2, kRed));
  EXPECT_EQ(8, count(c.get(), 8, 2, kGreen));
}

// A source with a canvas of its own is copied from that canvas, which keeps drawing into the
// image between copies, plain and scaled.
TEST_F(CanvasImage, AnImageWithItsOwnCanvasIsCopiedAsThatCanvasLeftIt) {
  Ref<IImage> source(image(2, 1, 24));
  Ref<ICanvas> pen(canvas_of(source.get()));
  Ref<ICanvas2> c(canvas(4, 2));
  const long colours[] = {kRed, kGreen, kBlue};
  for (long colour : colours) {
    // A different colour in each pass makes a copy left over from the pass before show up as a
    // failure.
    pen->put_Pixel(1, 0, colour);
    ASSERT_HRESULT_SUCCEEDED(c->DrawImage(0, 0, 2, 1, source.get(), 0, 0, KZ_ROP_COPY));
    // Stretched to double width, source pixel 1 covers columns 2 and 3 of row 1, which is why (3,
    // 1) is read below.
    ASSERT_HRESULT_SUCCEEDED(c->DrawScaledImage(0, 1, 4, 1, source.get(), 0, 0, 2, 1, KZ_ROP_COPY));
    EXPECT_EQ(colour, pixel(c.get(), 1, 0)) << std::hex << colour;
    EXPECT_EQ(colour, pixel(c.get(), 3, 1)) << std::hex << colour;
    EXPECT_EQ(colour, pixel(pen.get(), 1, 0)) << "the image's own canvas still draws into it";
  }
}

TEST_F(CanvasImage, OnlyImagesOfThisModuleAreDrawn) {
  Ref<ICanvas2> c(canvas(4, 4));
  Ref<ICanvas2> other(canvas(4, 4));
  EXPECT_EQ(S_OK, c->DrawImage(0, 0, 4, 4, nullptr, 0, 0, KZ_ROP_COPY));
  // The cast passes a canvas where an image is expected. The compiler can't catch that, so the
  // call itself has to report it; a null source, by contrast, counts as success.
  EXPECT_EQ(E_FAIL, c->DrawImage(0, 0, 4, 4, reinterpret_cast<IImage*>(other.get()), 0, 0, KZ_ROP_COPY));
}

}  // namespace
}  // namespace kztest
