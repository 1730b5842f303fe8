// Offsets, the Win32 offsetters and the clip rectangle.
#include "graphics/canvas/win32_canvas_internal.h"
#include "tests/graphics/graphics_fixture.h"

namespace kztest {
namespace {

using CanvasClipOffset = GraphicsTest;

// The caller owns the returned reference and must release it, here by handing it to a Ref. It is
// null if the query fails.
kz::IWin32CanvasInternal* win32_of(ICanvas* canvas) {
  kz::IWin32CanvasInternal* win32 = nullptr;
  EXPECT_HRESULT_SUCCEEDED(
      canvas->QueryInterface(__uuidof(kz::IWin32CanvasInternal), reinterpret_cast<void**>(&win32)));
  return win32;
}

TEST_F(CanvasClipOffset, OffsetterMovesDrawingButNotTheOffsetScriptsRead) {
  Ref<ICanvas2> c(canvas(32, 8));
  Ref<kz::IWin32CanvasInternal> win32(win32_of(c.get()));
  win32->put_xOffsetter(3);
  c->put_XOffset(5);
  short offset = 0;
  c->get_XOffset(&offset);
  EXPECT_EQ(5, offset);
  // Offset 5 and offsetter 3 add up, so column 0 lands in device column 8; with offsetter 4 the
  // next pixel lands in column 9.
  c->put_Pixel(0, 0, kRed);
  win32->put_xOffsetter(4);
  c->get_XOffset(&offset);
  EXPECT_EQ(5, offset);
  c->put_Pixel(0, 1, kRed);
  win32->put_xOffsetter(0);  // read back in plain device columns
  c->put_XOffset(0);
  EXPECT_EQ(kRed, pixel(c.get(), 8, 0));
  EXPECT_EQ(kRed, pixel(c.get(), 9, 1));
  // Row 0 holds one red pixel, so the second drawing did not touch it.
  EXPECT_EQ(1, count(c.get(), 32, 1, kRed));
}

TEST_F(CanvasClipOffset, EraseCoversTheCanvasWhateverTheOffset) {
  Ref<ICanvas2> c(canvas(16, 4));
  c->put_XOffset(10);
  // A fill that moved with the offset would leave columns 0 to 9 without blue.
  fill(c.get(), kBlue);
  c->put_XOffset(0);
  EXPECT_EQ(16 * 4, count(c.get(), 16, 4, kBlue));
}

TEST_F(CanvasClipOffset, ClipRectanglesNeverGoNegative) {
  struct Case {
    const char* name;
    short x, y, w, h;
    bool intersect;
    short want_w, want_h;
  } cases[] = {
      {"negative width", 0, 0, -5, 10, false, 0, 10},
      {"intersect outside", 100, 100, 10, 10, true, 0, 0},
      {"intersect inside", 2, 3, 4, 5, true, 4, 5},
  };
  for (const Case& t : cases) {
    Ref<ICanvas2> c(canvas(16, 16));
    if (t.intersect) {
      c->IntersectClipRect(t.x, t.y, t.w, t.h);
    } else {
      c->SetClipRect(t.x, t.y, t.w, t.h);
    }
    short x, y, w, h;
    ASSERT_HRESULT_SUCCEEDED(c->GetClipRect(&x, &y, &w, &h));
    EXPECT_EQ(t.want_w, w) << t.name;
    EXPECT_EQ(t.want_h, h) << t.name;
    // Pen and brush share one colour, so outline and inside count alike and the red area equals
    // the clip: 4 * 5 = 20 pixels for the inside case, none for an empty clip.
    c->put_BrushColor(kRed);
    c->put_PenColor(kRed);
    c->DrawRectangle(0, 0, 16, 16);
    // Opened again so that the count covers the whole canvas.
    c->SetClipRect(0, 0, 16, 16);
    EXPECT_EQ(t.want_w * t.want_h, count(c.get(), 16, 16, kRed)) << t.name;
  }
}

TEST_F(CanvasClipOffset, BlitStaysInsideTheClip) {
  Ref<ICanvas2> c(canvas(16, 4));
  c->put_Pixel(0, 0, kRed);
  c->put_Pixel(1, 0, kGreen);
  c->SetClipRect(0, 0, 12, 4);
  // Columns 0 to 5 go to 10 to 15, but the clip ends after column 11, so just the red and the
  // green pixel arrive.
  ASSERT_HRESULT_SUCCEEDED(c->Blit(0, 0, 10, 0, 6, 1));  // cut at the clip's right edge
  c->SetClipRect(0, 0, 16, 4);
  EXPECT_EQ(kRed, pixel(c.get(), 10, 0));
  EXPECT_EQ(kGreen, pixel(c.get(), 11, 0));
  EXPECT_EQ(kWhite, pixel(c.get(), 12, 0));
}

}  // namespace
}  // namespace kztest
