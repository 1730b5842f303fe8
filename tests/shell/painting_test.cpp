// Invalidation through the shell's invalid list and painting in sibling order, seen
// through the canvas clip rectangle each window's Painting listener finds.
#include <string>

#include "tests/shell/shell_fixture.h"

namespace kztest {
namespace {

class Painting : public OneFrameTest {
 protected:
  Painting() : OneFrameTest({50, 50, 200, 150}) {}
  short canvas_short(const WCHAR* property) {
    Ref<ICanvas> canvas;
    EXPECT_HRESULT_SUCCEEDED(shell_->GetOffscreenCanvas(canvas.put()));
    VARIANT result;
    VariantInit(&result);
    EXPECT_HRESULT_SUCCEEDED(call_by_name(canvas.get(), property, DISPATCH_PROPERTYGET, nullptr, 0, &result));
    return result.iVal;
  }
  // A filled rectangle in color (0x00BBGGRR) on the offscreen canvas, in the coordinates of
  // the window being painted.
  void draw_box(long color, short left, short top, short width, short height) {
    Ref<ICanvas> canvas;
    shell_->GetOffscreenCanvas(canvas.put());
    VARIANT value;
    value.vt = VT_I4;
    value.lVal = color;
    call_by_name(canvas.get(), L"BrushColor", DISPATCH_PROPERTYPUT, &value, 1, nullptr);
    call_by_name(canvas.get(), L"PenColor", DISPATCH_PROPERTYPUT, &value, 1, nullptr);
    VARIANT box[4];
    short values[4] = {left, top, width, height};
    for (int i = 0; i < 4; ++i) box[i].vt = VT_I2, box[i].iVal = values[i];
    call_by_name(canvas.get(), L"DrawRectangle", DISPATCH_METHOD, box, 4, nullptr);
  }
  COLORREF screen_pixel(int x, int y) {
    HDC dc = GetDC(hwnd_of(frame_));
    COLORREF pixel = GetPixel(dc, x, y);
    ReleaseDC(hwnd_of(frame_), dc);
    return pixel;
  }
};

// A window paints itself, then its children in sibling order, each clipped to its own
// part of the requested area; the canvas's state is restored afterwards.
TEST_F(Painting, SiblingsPaintInListOrderWithClip) {
  IWindow* a = child(root_.get(), 10, 10, 50, 50);
  IWindow* b = child(root_.get(), 30, 30, 50, 50);
  IWindow* inner = child(b, 5, 5, 100, 100);  // reaches out of its parent
  listen(root_.get(), "root");
  listen(a, "A");
  WindowSink* sb = listen(b, "B");
  listen(inner, "inner");
  short seen_offset = 0;
  sb->on_event = [&](const char*) { seen_offset = canvas_short(L"XOffset"); };
  log_.clear();
  ASSERT_HRESULT_SUCCEEDED(root_->Invalidate());
  ok_sequence(log_, {
                        {"root", "Painting", Args::Check, 0, 0, 200, 150},
                        {"A", "Painting", Args::Check, 10, 10, 50, 50},
                        {"B", "Painting", Args::Check, 30, 30, 50, 50},
                        {"inner", "Painting", Args::Check, 35, 35, 45, 45},
                    });
  EXPECT_EQ(seen_offset, 30);
  EXPECT_EQ(canvas_short(L"XOffset"), 0);
  EXPECT_EQ(canvas_short(L"YOffset"), 0);
}

// Nothing is recorded for a hidden window or for one that is in no frame.
TEST_F(Painting, InvalidateOnHiddenOrFramelessWindowRecordsNothing) {
  IWindow* hidden = child(root_.get(), 10, 10, 20, 20, false);
  listen(root_.get(), "root");
  listen(hidden, "hidden");
  Ref<IWindow> frameless;
  ASSERT_HRESULT_SUCCEEDED(host_.create(L"CHostedWindow", frameless.put()));
  listen(frameless.get(), "frameless");
  log_.clear();
  EXPECT_EQ(hidden->Invalidate(), S_OK);
  EXPECT_EQ(hidden->InvalidateArea(0, 0, 5, 5), S_OK);
  EXPECT_EQ(frameless->Invalidate(), S_OK);
  EXPECT_EQ(frameless->InvalidateArea(0, 0, 5, 5), S_OK);
  ok_sequence(log_, {});
}

// InvalidateArea takes content coordinates: the part left of (or beyond) the visible
// contents is cut off before the area reaches the invalid list.
TEST_F(Painting, InvalidateAreaClipsToVisibleContents) {
  IWindow* w = child(root_.get(), 20, 20, 50, 50);
  ASSERT_HRESULT_SUCCEEDED(w->SetVirtualOffset(10, 0));
  listen(w, "W");
  log_.clear();
  struct Row {
    short left, top, width, height;
    long x, y, w, h;
  } rows[] = {
      {-30, 0, 40, 10, 20, 20, 20, 10},  // starts left of the visible edge (Left < -vx)
      {30, 0, 40, 10, 60, 20, 10, 10},   // runs past the right edge
      {0, 45, 10, 20, 30, 65, 10, 5},    // runs past the bottom edge
  };
  for (const Row& row : rows) {
    log_.clear();
    ASSERT_HRESULT_SUCCEEDED(w->InvalidateArea(row.left, row.top, row.width, row.height));
    ok_sequence(log_, {{"W", "Painting", Args::Check, row.x, row.y, row.w, row.h}});
  }
}

// The shell's AddInvalidate with no window stands for the current frame's area.
TEST_F(Painting, AddInvalidateWithoutWindowPaintsCurrentFrame) {
  IWindow* a = child(root_.get(), 0, 0, 40, 40);
  listen(a, "A");
  log_.clear();
  Ref<IFrame> current;
  ASSERT_EQ(shell_->GetCurrentFrame(current.put()), S_OK) << "showing the frame makes it current";
  ASSERT_HRESULT_SUCCEEDED(system_shell_->AddInvalidate(nullptr, 5, 5, 10, 10));
  ok_sequence(log_, {{"A", "Painting", Args::Check, 5, 5, 10, 10}});
}

// What a window paints reaches its frame's desktop window.
TEST_F(Painting, PaintedPixelsReachTheDesktopWindow) {
  IWindow* a = child(root_.get(), 10, 10, 30, 30);
  WindowSink* sa = listen(a, "A");
  sa->on_event = [&](const char*) { draw_box(0x0000FF, 0, 0, 30, 30); };  // red
  ASSERT_HRESULT_SUCCEEDED(a->Invalidate());
  COLORREF pixel = screen_pixel(20, 20);
  EXPECT_EQ(pixel, 0x0000FFu);
}

// A part of the desktop window made invalid by the system (not through the invalid list):
// its WM_PAINT paints exactly that part, and the pixels around it stay as they were.
TEST_F(Painting, SystemInvalidationPaintsItsAreaOnly) {
  WindowSink* sink = listen(root_.get(), "root");
  long color = 0xFF0000;  // blue
  sink->on_event = [&](const char* event) {
    if (std::string(event) == "Painting") draw_box(color, 0, 0, 200, 150);
  };
  ASSERT_HRESULT_SUCCEEDED(root_->Invalidate());
  flush();  // and whatever the system still has to paint since the frame was shown
  ASSERT_EQ(screen_pixel(100, 75), 0xFF0000u);
  color = 0x00FF00;  // green
  log_.clear();
  const RECT area = {30, 40, 90, 100};
  ASSERT_TRUE(InvalidateRect(hwnd_of(frame_), &area, FALSE));
  flush();
  ok_sequence(log_, {{"root", "Painting", Args::Check, 30, 40, 60, 60}});
  struct Probe {
    int x, y;
    COLORREF expected;
  } probes[] = {
      {30, 40, 0x00FF00},  {89, 99, 0x00FF00}, {60, 70, 0x00FF00},  // the corners and the middle
      {29, 40, 0xFF0000},  {90, 99, 0xFF0000}, {30, 39, 0xFF0000},  // just outside each edge
      {89, 100, 0xFF0000}, {5, 5, 0xFF0000},   {150, 120, 0xFF0000},
  };
  for (const Probe& p : probes) EXPECT_EQ(screen_pixel(p.x, p.y), p.expected) << "at " << p.x << "," << p.y;
}

}  // namespace
}  // namespace kztest
