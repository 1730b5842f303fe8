// The pen and brush of each operation are the canvas's values at that moment, however
// the canvas keeps its GDI objects between operations; Erase fills exactly the canvas.
#include "graphics/canvas/win32_canvas_internal.h"
#include "tests/graphics/graphics_fixture.h"

namespace kztest {
namespace {

using CanvasDrawingState = GraphicsTest;

constexpr long kYellow = 0x00FFFF, kCyan = 0xFFFF00;

// The canvas covers (10, 10)-(29, 29) of a 40x40 image: every pen leaves the outside alone
// and the inside filled, including its edges (broken pens drew gaps along them).
TEST_F(CanvasDrawingState, EraseFillsExactlyTheCanvasWhateverThePen) {
  struct Pen {
    long width;
    PenPatternConstants pattern;
  } pens[] = {{1, KZ_PEN_PATTERN_SOLID}, {5, KZ_PEN_PATTERN_SOLID}, {2, KZ_PEN_PATTERN_SOLID},
              {1, KZ_PEN_PATTERN_DASH},  {1, KZ_PEN_PATTERN_DOT},   {3, KZ_PEN_PATTERN_DASHDOT}};
  for (const Pen& pen : pens) {
    Ref<ICanvas2> c(canvas(40, 40));
    c->put_Left(10);
    c->put_Top(10);
    c->put_Width(20);
    c->put_Height(20);
    c->put_PenWidth(pen.width);
    c->put_PenPattern(pen.pattern);
    c->put_PenColor(kBlue);
    c->put_BrushColor(kRed);
    ASSERT_HRESULT_SUCCEEDED(c->Erase());
    c->put_Left(0);  // read back in device pixels
    c->put_Top(0);
    int wrong = 0;
    for (short y = 0; y < 40; ++y) {
      for (short x = 0; x < 40; ++x) {
        bool inside = x >= 10 && x < 30 && y >= 10 && y < 30;
        long got = pixel(c.get(), x, y);
        if (got != (inside ? kRed : kWhite) && wrong++ < 3) {
          ADD_FAILURE() << "pen width " << pen.width << " pattern " << pen.pattern << ": pixel (" << x << ", " << y
                        << ") is " << std::hex << got;
        }
      }
    }
    EXPECT_EQ(0, wrong) << "pen width " << pen.width << " pattern " << pen.pattern;
    // The pen that Erase swapped in for the outline is not the one that draws next (a
    // broken line starts with ink).
    ASSERT_HRESULT_SUCCEEDED(c->DrawHorizontalLine(35, 0, 40));
    EXPECT_EQ(kBlue, pixel(c.get(), 1, 35)) << "pen width " << pen.width << " pattern " << pen.pattern;
  }
}

// One canvas, a sequence of value changes, and after each the colour found where the
// next shape drew: each shape takes the values current when it is drawn, also when a
// value comes back that was used two or three shapes earlier.
TEST_F(CanvasDrawingState, EachShapeDrawsWithTheValuesOfItsMoment) {
  struct Step {
    const char* change;
    long pen, brush;
    BrushStyleConstants style;
    long edge, inside;  // what the shape's outline and middle show
  } steps[] = {
      {"first shape", kRed, kGreen, KZ_BRUSH_FILLED, kRed, kGreen},
      {"pen colour", kBlue, kGreen, KZ_BRUSH_FILLED, kBlue, kGreen},
      {"brush colour", kBlue, kYellow, KZ_BRUSH_FILLED, kBlue, kYellow},
      {"brush emptied", kBlue, kYellow, KZ_BRUSH_EMPTY, kBlue, kWhite},
      {"brush filled again", kBlue, kYellow, KZ_BRUSH_FILLED, kBlue, kYellow},
      {"a third pen colour", kCyan, kYellow, KZ_BRUSH_FILLED, kCyan, kYellow},
      {"the first pen again", kRed, kGreen, KZ_BRUSH_FILLED, kRed, kGreen},
      {"a third brush colour", kRed, kCyan, KZ_BRUSH_FILLED, kRed, kCyan},
      {"the second brush again", kBlue, kYellow, KZ_BRUSH_FILLED, kBlue, kYellow},
  };
  Ref<ICanvas2> c(canvas(16, 16));
  for (const Step& step : steps) {
    fill(c.get(), kWhite);
    c->put_PenColor(step.pen);
    c->put_BrushColor(step.brush);
    c->put_BrushStyle(step.style);
    ASSERT_HRESULT_SUCCEEDED(c->DrawRectangle(2, 2, 10, 10)) << step.change;
    EXPECT_EQ(step.edge, pixel(c.get(), 2, 6)) << step.change;
    EXPECT_EQ(step.inside, pixel(c.get(), 6, 6)) << step.change;
    ASSERT_HRESULT_SUCCEEDED(c->DrawLine(0, 14, 16, 14)) << step.change;
    EXPECT_EQ(step.pen, pixel(c.get(), 8, 14)) << step.change;
  }
}

// Width and pattern count as much as the colour: a wider or broken pen after a plain one.
TEST_F(CanvasDrawingState, PenWidthAndPatternChangesReachTheNextLine) {
  struct Pen {
    long width;
    PenPatternConstants pattern;
    int covered;  // pixels of a 20-pixel horizontal line across rows 4..12
  } pens[] = {
      {1, KZ_PEN_PATTERN_SOLID, 20},
      {3, KZ_PEN_PATTERN_SOLID, 60},
      {1, KZ_PEN_PATTERN_SOLID, 20},
      {1, KZ_PEN_PATTERN_DOT, -1},  // broken: fewer than 20
  };
  Ref<ICanvas2> c(canvas(20, 16));
  c->put_PenColor(kRed);
  for (const Pen& pen : pens) {
    fill(c.get(), kWhite);
    c->put_PenWidth(pen.width);
    c->put_PenPattern(pen.pattern);
    ASSERT_HRESULT_SUCCEEDED(c->DrawHorizontalLine(8, 0, 20));
    int red = count(c.get(), 20, 16, kRed);
    if (pen.covered < 0) {
      EXPECT_GT(red, 0) << "dotted";
      EXPECT_LT(red, 20) << "dotted";
    } else {
      EXPECT_EQ(pen.covered, red) << "width " << pen.width;
    }
  }
}

// A canvas moved to another device context draws there with its values, also when the
// canvas that owns that context selected its own pen in between, and gives the context
// it leaves objects that still exist.
TEST_F(CanvasDrawingState, CanvasesSharingADeviceContextEachDrawWithTheirOwnPen) {
  Ref<ICanvas2> first(canvas(8, 8));
  Ref<IImage> first_image = Ref<IImage>::share(target_.get());
  Ref<ICanvas2> second(canvas(8, 8));
  Ref<kz::IWin32CanvasInternal> first_dc, second_dc;
  ASSERT_HRESULT_SUCCEEDED(first->QueryInterface(__uuidof(kz::IWin32CanvasInternal), first_dc.put_void()));
  ASSERT_HRESULT_SUCCEEDED(second->QueryInterface(__uuidof(kz::IWin32CanvasInternal), second_dc.put_void()));
  HDC own = nullptr, other = nullptr;
  first_dc->get_DC(&own);
  second_dc->get_DC(&other);
  first->put_PenColor(kRed);
  first->DrawLine(0, 0, 8, 0);
  second->put_PenColor(kBlue);

  ASSERT_HRESULT_SUCCEEDED(first_dc->put_DC(other));
  struct Line {
    ICanvas2* canvas;
    short y;
    long color;
  } lines[] = {{first.get(), 1, kRed}, {second.get(), 2, kBlue}, {first.get(), 3, kRed}, {second.get(), 4, kBlue}};
  for (const Line& line : lines) {
    ASSERT_HRESULT_SUCCEEDED(line.canvas->DrawLine(0, line.y, 8, line.y));
    EXPECT_EQ(line.color, pixel(second.get(), 4, line.y)) << "row " << line.y;
  }
  ASSERT_HRESULT_SUCCEEDED(first_dc->put_DC(own));
  for (HDC dc : {own, other}) {
    EXPECT_EQ(static_cast<DWORD>(OBJ_PEN), GetObjectType(GetCurrentObject(dc, OBJ_PEN)));
    EXPECT_EQ(static_cast<DWORD>(OBJ_BRUSH), GetObjectType(GetCurrentObject(dc, OBJ_BRUSH)));
  }
  first->put_PenColor(kGreen);
  first->DrawLine(0, 3, 8, 3);
  EXPECT_EQ(kGreen, pixel(first.get(), 4, 3)) << "back in its own device context";
  EXPECT_EQ(kRed, pixel(first.get(), 4, 0));
  second->DrawLine(0, 5, 8, 5);
  EXPECT_EQ(kBlue, pixel(second.get(), 4, 5));
}

}  // namespace
}  // namespace kztest
