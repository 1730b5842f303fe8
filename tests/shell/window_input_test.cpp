// Pointer and key input posted to a frame's desktop window as Win32 messages, taken
// through the shell's loop, and what reaches which window.
#include <olectl.h>

#include "module/subscription.h"
#include "tests/shell/shell_fixture.h"

namespace kztest {
namespace {

constexpr long kState = -1;  // pointer events always carry -1

class WindowInput : public OneFrameTest {
 protected:
  WindowInput() : OneFrameTest({100, 100, 200, 150}) {}
};

// Both ends of a window's rectangle are inside it: a point on the right or bottom edge
// hits the window, one pixel further hits its parent.
TEST_F(WindowInput, HitTestEdgesAreInclusive) {
  IWindow* a = child(root_.get(), 10, 20, 30, 40);
  listen(root_.get(), "root");
  listen(a, "A");
  struct Row {
    short x, y;
    const char* sink;
    long local_x, local_y;
  } rows[] = {
      {10, 20, "A", 0, 0},      {40, 60, "A", 30, 40},  {41, 60, "root", 41, 60},
      {40, 61, "root", 40, 61}, {9, 20, "root", 9, 20}, {25, 19, "root", 25, 19},
  };
  for (const Row& row : rows) {
    log_.clear();
    post(hwnd_, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(row.x, row.y));
    ok_sequence(log_, {{row.sink, "PointerDown", Args::Check, row.local_x, row.local_y, kState}});
  }
}

// Of two overlapping siblings the later one in the list (drawn on top) gets the pointer;
// Depth 0 moves a window to the front of the list, to the bottom.
TEST_F(WindowInput, LaterSiblingWinsAndDepthReorders) {
  IWindow* a = child(root_.get(), 10, 10, 50, 50);
  IWindow* b = child(root_.get(), 30, 30, 50, 50);
  listen(a, "A");
  listen(b, "B");
  click(hwnd_, 40, 40);
  ok_sequence(log_,
              {{"B", "PointerDown", Args::Check, 10, 10, kState}, {"B", "PointerUp", Args::Check, 10, 10, kState}});

  ASSERT_HRESULT_SUCCEEDED(b->put_Depth(0));
  Ref<IWindow> first;
  root_->get_Children(first.put());
  EXPECT_EQ(first.get(), b);
  log_.clear();
  click(hwnd_, 40, 40);
  ok_sequence(log_,
              {{"A", "PointerDown", Args::Check, 30, 30, kState}, {"A", "PointerUp", Args::Check, 30, 30, kState}});
}

// A listener that says the point is outside its shape makes the hit test pass over
// that window and its children.
TEST_F(WindowInput, ContainsPointRefusalSkipsWindowAndChildren) {
  IWindow* a = child(root_.get(), 10, 10, 50, 50);
  IWindow* b = child(root_.get(), 30, 30, 50, 50);
  IWindow* inner = child(b, 0, 0, 20, 20);
  listen(a, "A");
  WindowSink* sb = listen(b, "B");
  listen(inner, "inner");
  sb->contains = VARIANT_FALSE;
  sb->log_contains = true;
  post(hwnd_, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(35, 35));
  ok_sequence(log_, {{"B", "ContainsPoint", Args::Check, 5, 5}, {"A", "PointerDown", Args::Check, 25, 25, kState}});
}

// Sinks connected or disconnected during a dispatch take effect with the next one: the
// sink that disconnects itself and the one it disconnects still get this event.
TEST_F(WindowInput, SinkDisconnectingMidDispatchGetsRestOfDispatchOnly) {
  IWindow* a = child(root_.get(), 0, 0, 100, 100);
  auto first = std::make_unique<WindowSink>(log_, "first");
  auto second = std::make_unique<WindowSink>(log_, "second");
  DWORD c1 = 0, c2 = 0;
  ASSERT_HRESULT_SUCCEEDED(advise(a, DIID__IWindowEvents_dispatch, first.get(), &c1));
  ASSERT_HRESULT_SUCCEEDED(advise(a, DIID__IWindowEvents_dispatch, second.get(), &c2));
  first->on_event = [&](const char* event) {
    if (std::string(event) != "PointerDown") return;
    EXPECT_HRESULT_SUCCEEDED(unadvise(a, DIID__IWindowEvents_dispatch, c1));
    EXPECT_HRESULT_SUCCEEDED(unadvise(a, DIID__IWindowEvents_dispatch, c2));
  };
  click(hwnd_, 5, 5);
  ok_sequence(log_, {{"first", "PointerDown"}, {"second", "PointerDown"}});
  EXPECT_EQ(first->references(), 0u);
  EXPECT_EQ(second->references(), 0u);
  EXPECT_EQ(unadvise(a, DIID__IWindowEvents_dispatch, c1), CONNECT_E_NOCONNECTION);
}

// A window that captured the pointer gets it wherever it goes, with the border
// crossings reported.
TEST_F(WindowInput, CapturedPointerGoesToCapturingWindow) {
  IWindow* a = child(root_.get(), 10, 10, 20, 20);
  IWindow* b = child(root_.get(), 100, 10, 20, 20);
  WindowSink* sa = listen(a, "A");
  listen(b, "B");
  sa->on_event = [&](const char* event) {
    if (std::string(event) == "PointerDown") a->CapturePointer();
    if (std::string(event) == "PointerUp") a->ReleasePointer();
  };
  post(hwnd_, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(15, 15));
  post(hwnd_, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(105, 15));  // over B
  post(hwnd_, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(20, 20));
  post(hwnd_, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(110, 12));
  post(hwnd_, WM_LBUTTONUP, 0, MAKELPARAM(110, 12));
  post(hwnd_, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(105, 15));  // released: B again
  ok_sequence(log_, {
                        {"A", "PointerDown", Args::Check, 5, 5, kState},
                        {"A", "CapturedPointerEnter"},  // the capture began inside the handler
                        {"A", "PointerMove", Args::Check, 95, 5, kState},
                        {"A", "CapturedPointerLeave"},
                        {"A", "PointerMove", Args::Check, 10, 10, kState},
                        {"A", "CapturedPointerEnter"},
                        {"A", "PointerMove", Args::Check, 100, 2, kState},
                        {"A", "CapturedPointerLeave"},
                        {"A", "PointerUp", Args::Check, 100, 2, kState},
                        {"B", "PointerDown", Args::Check, 5, 5, kState},
                    });
  EXPECT_EQ(GetCapture(), nullptr);
}

// Pointer-down with the pointer captured goes to the capturing window even outside it.
TEST_F(WindowInput, CapturedPenDownOutsideReachesCapturingWindow) {
  IWindow* a = child(root_.get(), 10, 10, 20, 20);
  listen(a, "A");
  listen(root_.get(), "root");
  ASSERT_HRESULT_SUCCEEDED(a->CapturePointer());
  EXPECT_EQ(GetCapture(), hwnd_);
  post(hwnd_, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(150, 100));
  ok_sequence(log_, {{"A", "PointerDown", Args::Check, 140, 90, kState}, {"A", "CapturedPointerEnter"}});
  a->ReleasePointer();
}

TEST_F(WindowInput, PenDownOnDisabledRootProducesNoPointerEvent) {
  IWindow* a = child(root_.get(), 0, 0, 50, 50);
  listen(root_.get(), "root");
  listen(a, "A");
  ASSERT_HRESULT_SUCCEEDED(root_->put_Enabled(VARIANT_FALSE));
  log_.clear();
  click(hwnd_, 10, 10);
  post(hwnd_, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(12, 12));
  ok_sequence(log_, {});
}

// Moves are reported only with the left button down, and not twice at one point.
TEST_F(WindowInput, PenMovesNeedTheButtonAndAreDeduplicated) {
  listen(root_.get(), "root");
  post(hwnd_, WM_MOUSEMOVE, 0, MAKELPARAM(5, 5));
  post(hwnd_, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(6, 6));
  post(hwnd_, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(6, 6));
  post(hwnd_, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(7, 6));
  ok_sequence(log_,
              {{"root", "PointerMove", Args::Check, 6, 6, kState}, {"root", "PointerMove", Args::Check, 7, 6, kState}});
}

// Keys go to the focus window; the ALT context bit is the only state passed, and the
// character that TranslateMessage makes from the key follows it.
TEST_F(WindowInput, KeysReachFocusWindowWithAltState) {
  IWindow* a = child(root_.get(), 0, 0, 50, 50);
  IWindow* b = child(root_.get(), 60, 0, 50, 50);
  listen(a, "A");
  listen(b, "B");
  ASSERT_HRESULT_SUCCEEDED(b->GrabFocus());
  ok_sequence(log_, {{"B", "FocusChanged", Args::Check, 1}});
  log_.clear();
  post(hwnd_, WM_KEYDOWN, VK_F5, 0x003F0001);
  post(hwnd_, WM_KEYUP, VK_F5, 0xC03F0001);
  post(hwnd_, WM_CHAR, 'x', 0x20000001);  // ALT context bit
  post(hwnd_, WM_KEYDOWN, VK_SHIFT, 0x002A0001);
  ok_sequence(log_, {
                        {"B", "KeyDown", Args::Check, VK_F5, 0},
                        {"B", "KeyUp", Args::Check, VK_F5, 0},
                        {"B", "KeyPress", Args::Check, 'x', 4},
                        {"B", "KeyDown", Args::Check, VK_SHIFT, 0},
                    });
  // Focus moves only when the current focus window lets it go.
  WindowSink* sb = listen(b, "B2");
  sb->may_lose_focus = VARIANT_FALSE;
  log_.clear();
  EXPECT_EQ(a->GrabFocus(), S_FALSE);
  ok_sequence(log_, {{"B", "CanLoseFocus"}, {"B2", "CanLoseFocus"}});
}

// Hiding a window hands back the focus that it or a window inside it held, and the window
// that had it hears so; hiding another window leaves the focus alone.
TEST_F(WindowInput, HidingTheFocusWindowOrItsParentTakesTheFocusAway) {
  struct Case {
    const char* what;
    bool hide_parent;
    bool focus_elsewhere;
  };
  const Case cases[] = {
      {"the focus window itself", false, false},
      {"the focus window's parent", true, false},
      {"a window without the focus", false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    IWindow* parent = child(root_.get(), 0, 0, 100, 100);
    IWindow* inner = child(parent, 10, 10, 50, 50);
    IWindow* other = child(root_.get(), 120, 0, 50, 50);
    ASSERT_HRESULT_SUCCEEDED((c.focus_elsewhere ? other : inner)->GrabFocus());
    listen(inner, "inner");
    listen(other, "other");
    log_.clear();
    ASSERT_HRESULT_SUCCEEDED((c.hide_parent ? parent : inner)->put_visible(VARIANT_FALSE));
    Ref<IWindow> focus;
    ASSERT_HRESULT_SUCCEEDED(system_shell_->get_FocusWindow(focus.put()));
    if (c.focus_elsewhere) {
      EXPECT_EQ(focus.get(), other);
      ok_sequence(log_, c.hide_parent ? std::vector<Expected>{}
                                      : std::vector<Expected>{{"inner", "VisibilityChanged", Args::Check, 0}});
    } else {
      EXPECT_EQ(focus.get(), nullptr);
      std::vector<Expected> expected = {{"inner", "FocusChanged", Args::Check, 0}};
      if (!c.hide_parent) expected.push_back({"inner", "VisibilityChanged", Args::Check, 0});
      ok_sequence(log_, expected);
    }
    ASSERT_HRESULT_SUCCEEDED(root_->DestroyChildWindow(parent));
    ASSERT_HRESULT_SUCCEEDED(root_->DestroyChildWindow(other));
  }
}

// A key that the frame's hosted window consumes never reaches the focus window; other
// keys pass on to it.
TEST_F(WindowInput, KeyConsumedByHostedWindowNeverReachesFocusWindow) {
  IWindow* a = child(root_.get(), 0, 0, 50, 50);
  listen(a, "A");
  ASSERT_HRESULT_SUCCEEDED(a->GrabFocus());
  auto hosted = std::make_unique<WindowSink>(log_, "hosted");
  kz::Subscription hosted_events;
  ASSERT_HRESULT_SUCCEEDED(hosted_events.advise(frame_, DIID__IWindowEvents_dispatch, hosted.get()));
  hosted->on_event = [&](const char*) {};
  log_.clear();
  hosted->consume_keys = true;
  post(hwnd_, WM_KEYDOWN, VK_F2, 0x003C0001);
  post(hwnd_, WM_KEYUP, VK_F2, 0xC03C0001);
  hosted->consume_keys = false;
  post(hwnd_, WM_KEYDOWN, VK_F3, 0x003D0001);
  ok_sequence(log_, {
                        {"hosted", "KeyDown", Args::Check, VK_F2, 0},
                        {"hosted", "KeyUp", Args::Check, VK_F2, 0},
                        {"hosted", "KeyDown", Args::Check, VK_F3, 0},
                        {"A", "KeyDown", Args::Check, VK_F3, 0},
                    });
  EXPECT_HRESULT_SUCCEEDED(hosted_events.end());
}

// An application sink receives the events through Invoke with the type library's ids.
TEST_F(WindowInput, ApplicationSinkReceivesEventsThroughInvoke) {
  IWindow* a = child(root_.get(), 10, 10, 50, 50);
  DispatchSink sink(log_, "app");
  kz::Subscription app_events;
  ASSERT_HRESULT_SUCCEEDED(app_events.advise(a, DIID__IWindowEvents_dispatch, &sink));
  click(hwnd_, 12, 13);
  // The hit test asks ContainsPoint (member 17) before PointerDown (9) and PointerUp (10).
  ok_sequence(log_, {
                        {"app", "Invoke", Args::Check, 17, 2, 3, 4},
                        {"app", "Invoke", Args::Check, 9, 2, 3, 4},
                        {"app", "Invoke", Args::Check, 17, 2, 3, 4},
                        {"app", "Invoke", Args::Check, 10, 2, 3, 4},
                    });
  EXPECT_HRESULT_SUCCEEDED(app_events.end());
  EXPECT_EQ(sink.references(), 0u);
  EXPECT_EQ(app_events.end(), S_FALSE) << "nothing left to end";
}

// A parent whose contents are scrolled moves its children by its virtual offset, once and
// the same way for painting, the hit test and the coordinates the receiver gets.
TEST_F(WindowInput, ScrolledParentAgreesInPaintingHitTestAndCoordinates) {
  IWindow* parent = child(root_.get(), 20, 20, 100, 100);
  IWindow* c = child(parent, 40, 10, 20, 20);
  ASSERT_HRESULT_SUCCEEDED(parent->SetVirtualOffset(-30, 0));  // contents moved 30 to the left
  listen(parent, "P");
  listen(c, "C");
  ASSERT_HRESULT_SUCCEEDED(parent->Invalidate());
  ok_sequence(log_, {{"P", "Painting", Args::Check, 20, 20, 100, 100}, {"C", "Painting", Args::Check, 30, 30, 20, 20}});
  struct Row {
    short x, y;
    const char* sink;
    long local_x, local_y;
  } rows[] = {
      {35, 35, "C", 5, 5},    // where the child is drawn
      {65, 35, "P", 45, 15},  // where it would be without the offset
  };
  for (const Row& row : rows) {
    log_.clear();
    post(hwnd_, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(row.x, row.y));
    ok_sequence(log_, {{row.sink, "PointerDown", Args::Check, row.local_x, row.local_y, kState}});
  }
}

// Keys typed in one frame reach the focus window only when it belongs to that frame.
// Characters reach the focus window as UTF-16 code units whatever the code page holds:
// posted as wide characters, made by the loop's key translation from a key that carries a
// character (as input of any character arrives), or queued by EnqueKey.
TEST_F(WindowInput, TypedCharactersArriveAsUtf16) {
  IWindow* box = child(root_.get(), 0, 0, 50, 50);
  listen(box, "box");
  ASSERT_HRESULT_SUCCEEDED(box->GrabFocus());
  enum class Way { Posted, Translated, Enqueued };
  const struct {
    const char* what;
    Way way;
    WCHAR character;
  } rows[] = {
      {"euro sign, posted", Way::Posted, 0x20AC},  {"CJK, posted", Way::Posted, 0x4E2D},
      {"e acute, posted", Way::Posted, 0xE9},      {"euro sign, translated", Way::Translated, 0x20AC},
      {"CJK, translated", Way::Translated, 0x4E2D}, {"euro sign, enqueued", Way::Enqueued, 0x20AC},
      {"CJK, enqueued", Way::Enqueued, 0x4E2D},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    log_.clear();
    switch (row.way) {
      case Way::Posted: ASSERT_TRUE(PostMessageW(hwnd_, WM_CHAR, row.character, 1)); break;
      case Way::Translated:
        // A key of no layout: its character travels in the high word of lParam.
        ASSERT_TRUE(PostMessageW(hwnd_, WM_KEYDOWN, VK_PACKET, MAKELPARAM(1, row.character)));
        break;
      case Way::Enqueued: ASSERT_EQ(events_->EnqueKey(row.character), S_OK); break;
    }
    flush();
    std::vector<Expected> expected = {{"box", "KeyPress", Args::Check, row.character, 0}};
    if (row.way == Way::Translated) expected.insert(expected.begin(), {"box", "KeyDown", Args::Check, VK_PACKET, 0});
    ok_sequence(log_, expected);
  }
}

TEST_F(WindowInput, KeysReachOnlyTheFocusWindowOfTheirFrame) {
  IFrame* other = nullptr;
  ASSERT_HRESULT_SUCCEEDED(shell_->CreateFrame(300, 100, 100, 80, VARIANT_FALSE, KZ_BORDERSTYLE_NONE, &other));
  Ref<IFrame> other_held(other);
  Ref<IWindow> other_root(root_of(other));
  IWindow* here = child(root_.get(), 0, 0, 50, 50);
  IWindow* there = child(other_root.get(), 0, 0, 50, 50);
  listen(here, "here");
  listen(there, "there");
  struct Row {
    IWindow* focus;
    std::vector<Expected> expected;
  } rows[] = {
      {there, {}},  // the focus window of the other, hidden frame
      {here, {{"here", "KeyDown", Args::Check, VK_F6, 0}}},
  };
  for (const Row& row : rows) {
    ASSERT_HRESULT_SUCCEEDED(row.focus->GrabFocus());
    log_.clear();
    post(hwnd_, WM_KEYDOWN, VK_F6, 0x00400001);
    ok_sequence(log_, row.expected);
  }
  EXPECT_HRESULT_SUCCEEDED(shell_->DestroyFrame(other));
}

// The frame lists its hosted window's point among its own, so that a runner that connects
// by enumerating the points hears the hosted window's events.
TEST_F(WindowInput, HostedWindowEventsReachASinkConnectedByEnumeration) {
  Ref<IConnectionPointContainer> container;
  ASSERT_HRESULT_SUCCEEDED(frame_->QueryInterface(IID_IConnectionPointContainer, container.put_void()));
  Ref<IEnumConnectionPoints> points;
  ASSERT_HRESULT_SUCCEEDED(container->EnumConnectionPoints(points.put()));
  DispatchSink sink(log_, "app");
  Ref<IConnectionPoint> window_events;
  bool frame_events = false;
  Ref<IConnectionPoint> point;
  while (points->Next(1, point.put(), nullptr) == S_OK) {
    IID iid{};
    ASSERT_HRESULT_SUCCEEDED(point->GetConnectionInterface(&iid));
    if (IsEqualIID(iid, DIID__IWindowEvents_dispatch))
      point->QueryInterface(IID_IConnectionPoint, window_events.put_void());
    if (IsEqualIID(iid, DIID__IFrameEvents_dispatch)) frame_events = true;
  }
  EXPECT_TRUE(frame_events);
  ASSERT_TRUE(window_events);
  DWORD cookie = 0;
  ASSERT_HRESULT_SUCCEEDED(window_events->Advise(&sink, &cookie));
  log_.clear();
  post(hwnd_, WM_KEYDOWN, VK_F7, 0x00410001);
  ASSERT_EQ(log_.count("Invoke"), 1u) << log_.describe();
  EXPECT_EQ(log_.events()[0].a, 14) << "KeyDown";
  EXPECT_HRESULT_SUCCEEDED(window_events->Unadvise(cookie));
}

}  // namespace
}  // namespace kztest
