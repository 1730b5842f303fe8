// Primitives drawn into a 24-bit image and read back pixel by pixel.
#include "tests/graphics/graphics_fixture.h"

namespace kztest {
namespace {

using CanvasPrimitives = GraphicsTest;

TEST_F(CanvasPrimitives, OnePixelEllipseIsExactlyOneDot) {
  Ref<ICanvas2> c(canvas(16, 16));
  c->put_PenColor(kRed);
  ASSERT_HRESULT_SUCCEEDED(c->DrawEllipse(5, 6, 1, 1));
  // The count and the position together rule out both a vanished dot and a larger one.
  EXPECT_EQ(1, count(c.get(), 16, 16, kRed));
  EXPECT_EQ(kRed, pixel(c.get(), 5, 6));
}

TEST_F(CanvasPrimitives, EmptySizesDrawNothing) {
  Ref<ICanvas2> c(canvas(16, 16));
  c->put_PenColor(kRed);
  c->put_BrushColor(kRed);
  struct {
    short w, h;
  } sizes[] = {{0, 5}, {5, 0}, {-3, 5}};
  // A zero or negative size is an empty shape: the calls succeed and leave no ink, whichever side
  // is the empty one.
  for (auto size : sizes) {
    EXPECT_EQ(S_OK, c->DrawEllipse(2, 2, size.w, size.h));
    EXPECT_EQ(S_OK, c->DrawRectangle(2, 2, size.w, size.h));
    EXPECT_EQ(S_OK, c->DrawRoundRectangle(2, 2, size.w, size.h, 2));
    EXPECT_EQ(S_OK, c->InvertRectangle(2, 2, size.w, size.h));
  }
  EXPECT_EQ(0, count(c.get(), 16, 16, kRed));
}

// A wide pen stays inside the rectangle's box: the stroke covers 10..29.
TEST_F(CanvasPrimitives, WidePenRectangleStaysInsideItsBox) {
  Ref<ICanvas2> c(canvas(40, 40));
  c->put_PenColor(kRed);
  // A stroke 3 wide and centred on the edge at 10 would spill into column 9, so it has to be moved
  // inwards.
  c->put_PenWidth(3);
  // With no fill, the white centre checked at the end shows that the stroke does not spread over
  // the inside.
  c->put_BrushStyle(KZ_BRUSH_EMPTY);
  ASSERT_HRESULT_SUCCEEDED(c->DrawRectangle(10, 10, 20, 20));
  for (short edge : {10, 29}) {
    EXPECT_EQ(kRed, pixel(c.get(), edge, 20)) << edge;
    EXPECT_EQ(kRed, pixel(c.get(), 20, edge)) << edge;
  }
  for (short outside : {9, 30}) {
    EXPECT_EQ(kWhite, pixel(c.get(), outside, 20)) << outside;
    EXPECT_EQ(kWhite, pixel(c.get(), 20, outside)) << outside;
  }
  EXPECT_EQ(kWhite, pixel(c.get(), 20, 20));
}

TEST_F(CanvasPrimitives, ResetLeavesTheBrushEmpty) {
  Ref<ICanvas2> c(canvas(20, 20));
  c->put_BrushColor(kBlue);
  c->DrawRectangle(2, 2, 8, 8);
  EXPECT_EQ(kBlue, pixel(c.get(), 5, 5)) << "a new canvas fills";
  ASSERT_HRESULT_SUCCEEDED(c->Reset());
  // Placed clear of the first rectangle, which ends at 9, so its white middle cannot be confused
  // with the earlier blue fill. The black corner shows that Reset also returns the pen to black.
  c->DrawRectangle(10, 10, 8, 8);
  EXPECT_EQ(kBlack, pixel(c.get(), 10, 10));
  EXPECT_EQ(kWhite, pixel(c.get(), 14, 14));
}

TEST_F(CanvasPrimitives, TextInAFontNoFoundryKnowsFails) {
  Ref<ICanvas2> c(canvas(8, 8));
  // The test owns this string and frees it after the last draw call.
  BSTR text = SysAllocString(L"abc");
  c->put_CurrentFont(0x05000000);
  EXPECT_EQ(E_FAIL, c->DrawText(0, 0, text));
  EXPECT_EQ(E_FAIL, c->DrawTextRange(0, 0, text, 0, 1));
  EXPECT_EQ(E_FAIL, c->DrawTextWrapped(0, 0, 8, 8, KZ_HJUST_LEFT, KZ_VJUST_TOP, text));
  // All 8 * 8 pixels are still white: a failed text call leaves no partial output behind.
  EXPECT_EQ(64, count(c.get(), 8, 8, kWhite));
  SysFreeString(text);
}

}  // namespace
}  // namespace kztest
