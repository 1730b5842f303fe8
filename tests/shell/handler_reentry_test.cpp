// Handlers that destroy, move, hide, invalidate or re-enter the loop from inside an event:
// the shell comes through with every object it still touches alive, paints every pending
// area once, and leaves nothing of a window where it no longer is.
#include "tests/shell/shell_fixture.h"

#include <algorithm>
#include <functional>
#include <memory>

namespace kztest {
namespace {

constexpr long kWhite = 0xFFFFFF, kRed = 0x0000FF;  // 0x00BBGGRR

class Reentry : public OneFrameTest {
 protected:
  Reentry() : OneFrameTest({40, 40, 200, 150}) {}
  // A child held only by its parent, as an application that dropped its own reference.
  IWindow* unheld_child(short x, short y, short w, short h) {
    Ref<IWindow> made;
    EXPECT_HRESULT_SUCCEEDED(root_->CreateChildWindow(x, y, w, h, VARIANT_TRUE, made.put()));
    return made.get();
  }
  // Fills the painted window's area (the canvas origin is at the window) in color.
  void fill(short w, short h, long color) {
    Ref<ICanvas> canvas;
    ASSERT_HRESULT_SUCCEEDED(shell_->GetOffscreenCanvas(canvas.put()));
    canvas->put_PenColor(color);
    canvas->put_BrushColor(color);
    canvas->put_BrushStyle(KZ_BRUSH_FILLED);
    canvas->DrawRectangle(0, 0, w, h);
  }
  // The root paints a white background, as applications do.
  void paint_background_white() {
    WindowSink* background = listen(root_.get(), "background");
    background->log_painting_clip = false;
    background->on_event = [this](const char* event) {
      if (std::string(event) == "Painting") fill(200, 150, kWhite);
    };
  }
  // A second frame with one child window, for a handler to destroy.
  struct Doomed {
    IFrame* frame;
    HWND hwnd;
    Ref<IWindow> root;
    IWindow* window;
  };
  void make_doomed(Doomed& d) {
    d.frame = make_frame(10, 10, 120, 90);
    ASSERT_NE(d.frame, nullptr);
    d.hwnd = hwnd_of(d.frame);
    *d.root.put() = root_of(d.frame);
    d.window = child(d.root.get(), 10, 10, 30, 30);
  }
  // sink's handler of event destroys frame.
  void destroy_on(WindowSink* sink, const char* event, IFrame* frame) {
    std::string name = event;
    sink->on_event = [this, name, frame](const char* seen) {
      if (name == seen) EXPECT_HRESULT_SUCCEEDED(shell_->DestroyFrame(frame));
    };
  }
  long screen_pixel(HWND hwnd, int x, int y) {
    HDC dc = GetDC(hwnd);
    COLORREF pixel = GetPixel(dc, x, y);
    ReleaseDC(hwnd, dc);
    return static_cast<long>(pixel);
  }
};

// A Painting handler that destroys the frame: the painting stops there, through the
// invalid list as through WM_PAINT, and the frame's desktop window is gone.
TEST_F(Reentry, FrameDestroyedFromPaintingHandler) {
  struct Row {
    const char* what;
    std::function<void(IWindow* root, HWND hwnd)> paint;
  } rows[] = {
      {"invalid list", [](IWindow* root, HWND) { root->Invalidate(); }},
      {"WM_PAINT",
       [this](IWindow*, HWND hwnd) {
         InvalidateRect(hwnd, nullptr, FALSE);
         flush();
       }},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    Doomed d;
    make_doomed(d);
    WindowSink* sink = listen(d.window, "A");
    destroy_on(sink, "Painting", d.frame);
    log_.clear();
    row.paint(d.root.get(), d.hwnd);
    ok_sequence(log_, {{"A", "Painting"}});
    EXPECT_FALSE(IsWindow(d.hwnd));
    EXPECT_EQ(shell_->DestroyFrame(d.frame), E_INVALIDARG);
    sink->on_event = nullptr;
  }
}

// Input handlers that destroy the frame: the frame's window is gone and the rest of the
// message's handling touches nothing of it.
TEST_F(Reentry, FrameDestroyedFromInputHandlers) {
  struct Row {
    const char* what;
    bool hosted;  // the listener is the frame's hosted window's, not the focus window's
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    const char* event;
  } rows[] = {
      {"hosted window KeyDown", true, WM_KEYDOWN, VK_F8, 0x00420001, "KeyDown"},
      {"focus window KeyDown", false, WM_KEYDOWN, VK_F8, 0x00420001, "KeyDown"},
      {"focus window KeyPress", false, WM_CHAR, 'q', 0x00100001, "KeyPress"},
      {"PointerDown", false, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(15, 15), "PointerDown"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    Doomed d;
    make_doomed(d);
    ASSERT_HRESULT_SUCCEEDED(d.window->GrabFocus());
    WindowSink* sink = row.hosted ? nullptr : listen(d.window, "A");
    auto hosted = std::make_unique<WindowSink>(log_, "hosted");
    DWORD cookie = 0;
    if (row.hosted) {
      ASSERT_HRESULT_SUCCEEDED(advise(d.frame, DIID__IWindowEvents_dispatch, hosted.get(), &cookie));
      sink = hosted.get();
    }
    destroy_on(sink, row.event, d.frame);
    log_.clear();
    post(d.hwnd, row.message, row.wParam, row.lParam);
    EXPECT_FALSE(IsWindow(d.hwnd));
    EXPECT_EQ(log_.count(row.event), 1u) << log_.describe();
    sink->on_event = nullptr;
  }
}

// A loop turned from inside a Painting handler does not paint that window again inside
// its own painting; the window is painted once.
TEST_F(Reentry, LoopTurnedInsidePaintingDoesNotRepaintTheWindow) {
  struct Row {
    const char* what;
    std::function<void()> turn;
  } rows[] = {
      {"Iterate", [this] { events_->Iterate(0); }},
      {"Flush", [this] { events_->Flush(); }},
      {"FlushInvalidList", [this] { system_shell_->FlushInvalidList(); }},
  };
  IWindow* a = child(root_.get(), 10, 10, 50, 50);
  WindowSink* sink = listen(a, "A");
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    int depth = 0, deepest = 0;
    sink->on_event = [&](const char* event) {
      if (std::string(event) != "Painting") return;
      deepest = std::max(deepest, ++depth);
      if (depth < 5) row.turn();  // a guard, so that a failure does not overflow the stack
      --depth;
    };
    log_.clear();
    ASSERT_HRESULT_SUCCEEDED(a->Invalidate());
    flush();
    EXPECT_EQ(deepest, 1);
    ok_sequence(log_, {{"A", "Painting", Args::Check, 10, 10, 50, 50}});
  }
  sink->on_event = nullptr;
}

// An area invalidated from a Painting handler that meets the area being painted is
// painted too, by the next turn of the loop.
TEST_F(Reentry, AreaInvalidatedFromPaintingReachesTheScreen) {
  IWindow* a = child(root_.get(), 10, 10, 50, 50);
  WindowSink* sink = listen(a, "A");
  bool first = true;
  sink->on_event = [&](const char* event) {
    if (std::string(event) != "Painting" || !first) return;
    first = false;
    a->InvalidateArea(5, 5, 30, 30);  // grows out of the area being painted
  };
  log_.clear();
  ASSERT_HRESULT_SUCCEEDED(a->InvalidateArea(0, 0, 10, 10));
  flush();
  ok_sequence(log_, {{"A", "Painting", Args::Check, 10, 10, 10, 10}, {"A", "Painting", Args::Check, 15, 15, 30, 30}});
}

// A window that its handler destroys while it paints: the windows after it in the
// sibling list are still painted, whether or not anything else holds the destroyed one.
TEST_F(Reentry, SiblingsOfAWindowDestroyedInPaintingArePainted) {
  struct Row {
    const char* what;
    int destroyer, destroyed;  // indexes into A, B, C
    std::vector<Expected> expected;
  } rows[] = {
      {"first destroys itself", 0, 0, {{"A", "Painting"}, {"B", "Painting"}, {"C", "Painting"}}},
      {"middle destroys itself", 1, 1, {{"A", "Painting"}, {"B", "Painting"}, {"C", "Painting"}}},
      {"first destroys the next", 0, 1, {{"A", "Painting"}, {"C", "Painting"}}},
  };
  const char* names[] = {"A", "B", "C"};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    IWindow* windows[3];
    WindowSink* sinks[3];
    for (int i = 0; i < 3; ++i) {
      windows[i] = unheld_child(static_cast<short>(10 + 40 * i), 10, 30, 30);
      sinks[i] = listen(windows[i], names[i]);
    }
    IWindow* victim = windows[row.destroyed];
    sinks[row.destroyer]->on_event = [&](const char* event) {
      if (std::string(event) == "Painting") root_->DestroyChildWindow(victim);
    };
    log_.clear();
    ASSERT_HRESULT_SUCCEEDED(root_->Invalidate());
    ok_sequence(log_, row.expected);
    sinks[row.destroyer]->on_event = nullptr;
    Ref<IWindow> left;
    while (root_->get_Children(left.put()) == S_OK && left) root_->DestroyChildWindow(left.get());
  }
}

// Moving, shrinking, hiding or taking a window out of the tree repaints what it
// uncovered in its parent: nothing of it stays on the screen where it no longer is.
TEST_F(Reentry, ChangedWindowLeavesNoTrail) {
  struct Row {
    const char* what;
    std::function<void(IWindow* root, IWindow* c)> change;
    int x, y;  // a point that the window covered before and not after
  } rows[] = {
      {"SetBounds", [](IWindow*, IWindow* c) { c->SetBounds(100, 10, 20, 20); }, 15, 15},
      {"Left", [](IWindow*, IWindow* c) { c->put_Left(100); }, 15, 15},
      {"Top", [](IWindow*, IWindow* c) { c->put_Top(80); }, 15, 15},
      {"Width", [](IWindow*, IWindow* c) { c->put_Width(5); }, 25, 15},
      {"visible", [](IWindow*, IWindow* c) { c->put_visible(VARIANT_FALSE); }, 15, 15},
      {"RemoveChildWindow", [](IWindow* root, IWindow* c) { root->RemoveChildWindow(c); }, 15, 15},
      {"DestroyChildWindow", [](IWindow* root, IWindow* c) { root->DestroyChildWindow(c); }, 15, 15},
  };
  paint_background_white();
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    IWindow* c = child(root_.get(), 10, 10, 20, 20);
    WindowSink* sink = listen(c, "C");
    sink->log_painting_clip = false;
    sink->on_event = [this](const char* event) {
      if (std::string(event) == "Painting") fill(20, 20, kRed);
    };
    ASSERT_HRESULT_SUCCEEDED(root_->Invalidate());
    ASSERT_EQ(screen_pixel(hwnd_, row.x, row.y), kRed);
    row.change(root_.get(), c);
    flush();
    EXPECT_EQ(screen_pixel(hwnd_, row.x, row.y), kWhite);
    sink->on_event = nullptr;
    root_->DestroyChildWindow(c);
    flush();
  }
}

// A canvas that the application kept after its frame was destroyed draws nothing, in
// particular not into a frame made later in the same place.
TEST_F(Reentry, CanvasOfADestroyedFrameDrawsNothing) {
  IFrame* old_frame = make_frame(300, 200, 100, 80);
  ASSERT_NE(old_frame, nullptr);
  Ref<ICanvas> kept;
  ASSERT_HRESULT_SUCCEEDED(shell_->GetFrameCanvas(old_frame, kept.put()));
  ASSERT_HRESULT_SUCCEEDED(shell_->DestroyFrame(old_frame));
  IFrame* new_frame = make_frame(300, 200, 100, 80);
  ASSERT_NE(new_frame, nullptr);
  HWND hwnd = hwnd_of(new_frame);
  HDC dc = GetDC(hwnd);
  RECT all{0, 0, 100, 80};
  FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  ReleaseDC(hwnd, dc);
  kept->put_PenColor(kRed);
  kept->put_BrushColor(kRed);
  kept->put_BrushStyle(KZ_BRUSH_FILLED);
  kept->DrawRectangle(0, 0, 50, 50);
  EXPECT_EQ(screen_pixel(hwnd, 10, 10), kWhite);
}

}  // namespace
}  // namespace kztest
