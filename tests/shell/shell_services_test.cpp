// The shell's services besides the loop: message filters and deferred calls of its
// internal interface, the hook-window map, system windows, display modes, the child
// list of a window and frames around foreign windows.
#include "module/com_object.h"
#include "shell/shell/shell_internal.h"
#include "tests/shell/shell_fixture.h"

namespace kztest {
namespace {

// Answers S_OK for a left-button press, which keeps the press from the windows, and S_FALSE for
// other messages, which then go on to dispatch. It logs through a reference, so the log must
// outlive it.
class ButtonDownFilter : public kz::IMessageFilter {
 public:
  static constexpr kz::InterfaceEntry<ButtonDownFilter> kInterfaces[] = {
      {IID_IUnknown, kz::as<ButtonDownFilter, kz::IMessageFilter>}};
  explicit ButtonDownFilter(EventLog& log) : log_(log) {}
  STDMETHODIMP FilterMessage(HWND, UINT message, WPARAM, LPARAM) override {
    if (message != WM_LBUTTONDOWN) return S_FALSE;
    log_.add("filter", "WM_LBUTTONDOWN");
    return S_OK;
  }

 private:
  EventLog& log_;
};

using ConsumeButtonDown = kz::Object<ButtonDownFilter, kz::Freed::ByScope>;

// Adds the shell's internal interface to the fixture. The base SetUp has to run first, because the
// query goes through shell_; if the query fails, its fatal assertion keeps the test body from
// running.
class Services : public ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    ASSERT_HRESULT_SUCCEEDED(shell_->QueryInterface(__uuidof(kz::IShellInternal), internal_.put_void()));
  }
  Ref<kz::IShellInternal> internal_;
};

TEST_F(Services, MessageFilterConsumesBeforeDispatch) {
  IFrame* frame = make_frame(0, 0, 100, 100);
  Ref<IWindow> root(root_of(frame));
  listen(root.get(), "root");
  ConsumeButtonDown filter(log_);
  ASSERT_HRESULT_SUCCEEDED(internal_->AddMessageFilter(&filter));
  click(hwnd_of(frame), 5, 5);
  // The filter took the press, so the root hears just the release. It comes at (5, 5) because the
  // root window starts at the corner of the client area.
  ok_sequence(log_, {{"filter", "WM_LBUTTONDOWN"}, {"root", "PointerUp", Args::Check, 5, 5, -1}});
  ASSERT_HRESULT_SUCCEEDED(internal_->RemoveMessageFilter(&filter));
  // A filter that is no longer registered cannot be removed again. This is an error, unlike the
  // second removal of a hook pair, which answers S_FALSE.
  EXPECT_EQ(internal_->RemoveMessageFilter(&filter), static_cast<HRESULT>(0x80040200));
  // The filter lives on the test's stack, so the shell must have given back its references before
  // the scope ends. A count of 0 shows that removal did this.
  EXPECT_EQ(filter.references(), 0u);
  log_.clear();
  click(hwnd_of(frame), 5, 5);
  ok_sequence(log_, {{"root", "PointerDown"}, {"root", "PointerUp"}});
}

// A deferred call gets one pointer and no object, so the log reaches it through this global. It
// has to be set before the turn that runs the calls.
EventLog* g_deferred_log = nullptr;
// The argument is the text to log. It is read when the call runs, not when it is posted, so it
// must still be alive then.
void deferred(void* argument) { g_deferred_log->add("deferred", static_cast<const char*>(argument)); }

// Deferred calls run once each, in order, at the start of the next turn, even when
// nothing else could produce an event.
TEST_F(Services, DeferredCallsRunOnceInOrder) {
  g_deferred_log = &log_;
  // Writable arrays, because the argument is a plain void pointer to which a string literal does
  // not convert.
  static char first[] = "first", second[] = "second";
  ASSERT_HRESULT_SUCCEEDED(internal_->PostDeferredCall(deferred, first));
  ASSERT_HRESULT_SUCCEEDED(internal_->PostDeferredCall(deferred, second));
  // Two turns are taken so that a call left in the queue by the first would be logged twice. Both
  // answer S_FALSE although deferred calls ran: they do not count as an event.
  EXPECT_EQ(events_->Iterate(0), S_FALSE);
  EXPECT_EQ(events_->Iterate(0), S_FALSE);
  ok_sequence(log_, {{"deferred", "first"}, {"deferred", "second"}});
  EXPECT_EQ(internal_->PostLoopDeferredCall(deferred, first), S_FALSE);  // no Loop runs
}

// A hook window that listens to window events hears them while no sink is connected.
TEST_F(Services, HookWindowHearsEventsWithoutSinks) {
  IFrame* frame = make_frame(0, 0, 100, 100);
  Ref<IWindow> root(root_of(frame));
  IWindow* a = child(root.get(), 10, 10, 30, 30);
  WindowSink hook(log_, "hook");
  // The sink is tied to a through the map alone; it is not advised on a connection point. The two
  // lookups that follow check the pair from either side.
  ASSERT_HRESULT_SUCCEEDED(system_shell_->MapAddWindowPair(&hook, a));
  Ref<IWindow> real;
  ASSERT_EQ(system_shell_->MaptoCWindow(&hook, real.put()), S_OK);
  EXPECT_EQ(real.get(), a);
  Ref<IUnknown> found;
  ASSERT_EQ(system_shell_->MaptoHookWindow(a, found.put()), S_OK);
  click(hwnd_of(frame), 15, 15);
  // The click at (15, 15) arrives as (5, 5), because a starts at (10, 10) in the root.
  ok_sequence(log_, {{"hook", "PointerDown", Args::Check, 5, 5, -1}, {"hook", "PointerUp", Args::Check, 5, 5, -1}});

  log_.clear();
  // The pair stays in the map, but once a sink is connected to the same window the events go to
  // that sink and the hook hears nothing.
  WindowSink* sink = listen(a, "sink");
  click(hwnd_of(frame), 15, 15);
  ok_sequence(log_, {{"sink", "PointerDown"}, {"sink", "PointerUp"}});
  (void)sink;

  // The hook alone is enough to find the pair. Afterwards a lookup and a second removal both
  // answer S_FALSE instead of failing.
  ASSERT_HRESULT_SUCCEEDED(system_shell_->MapRemoveWindowPair(&hook));
  EXPECT_EQ(system_shell_->MaptoCWindow(&hook, real.put()), S_FALSE);
  EXPECT_EQ(system_shell_->MapRemoveWindowPair(&hook), S_FALSE);
  // The lookup gave found a reference to the hook. With that one dropped, a count of 0 shows that
  // the map has let go too, before the hook leaves scope.
  found.reset();
  EXPECT_EQ(hook.references(), 0u);
}

// Showing a hidden system window paints it before the call returns.
TEST_F(Services, SetWindowVisiblePaintsBeforeReturning) {
  Ref<IFrame> frame;
  // Made directly instead of with make_frame, which gives visible frames; this test needs one that
  // starts hidden, and destroys it itself at the end.
  ASSERT_HRESULT_SUCCEEDED(shell_->CreateFrame(0, 0, 80, 60, VARIANT_FALSE, KZ_BORDERSTYLE_NONE, frame.put()));
  Ref<IWindow> root(root_of(frame.get()));
  listen(root.get(), "root");
  LONG window = 0;
  frame->get_SystemWindow(&window);
  VARIANT_BOOL visible = VARIANT_TRUE;
  ASSERT_HRESULT_SUCCEEDED(system_shell_->GetWindowVisible(window, &visible));
  EXPECT_EQ(visible, VARIANT_FALSE);
  ASSERT_HRESULT_SUCCEEDED(system_shell_->SetWindowVisible(window, VARIANT_TRUE));
  // No flush comes between the call and this check, so the painting must have happened inside
  // SetWindowVisible. The clip is the whole 80 by 60 frame, as it has no border.
  ok_sequence(log_, {{"root", "FocusChanged", Args::Check, 1, 0, 0, 0, Presence::Optional},  // shown frames activate
                     {"root", "Painting", Args::Check, 0, 0, 80, 60}});
  ASSERT_HRESULT_SUCCEEDED(system_shell_->GetWindowVisible(window, &visible));
  EXPECT_EQ(visible, VARIANT_TRUE);

  short l = 0, t = 0, w = 0, h = 0;
  // The last two values are a width and a height, not a right and bottom edge: 70 is read back as
  // 70, not 75.
  ASSERT_HRESULT_SUCCEEDED(system_shell_->SetWindowBounds(window, 5, 6, 70, 50));
  ASSERT_HRESULT_SUCCEEDED(system_shell_->GetWindowBounds(window, &l, &t, &w, &h));
  EXPECT_EQ(l, 5);
  EXPECT_EQ(t, 6);
  EXPECT_EQ(w, 70);
  EXPECT_EQ(h, 50);
  EXPECT_EQ(system_shell_->SetWindowVisible(0, VARIANT_TRUE), E_HANDLE);
  ASSERT_HRESULT_SUCCEEDED(system_shell_->SetWindowVisible(window, VARIANT_FALSE));
  // The handle travels as a LONG. The step through INT_PTR widens it with its sign, which gives
  // the same HWND on 64-bit Windows.
  EXPECT_FALSE(IsWindowVisible(reinterpret_cast<HWND>(static_cast<INT_PTR>(window))));
  shell_->DestroyFrame(frame.get());
}

TEST_F(Services, ScreenMetricsAndDisplayModes) {
  short width = 0, height = 0, depth = 0;
  ASSERT_HRESULT_SUCCEEDED(shell_->get_ScreenWidth(&width));
  ASSERT_HRESULT_SUCCEEDED(shell_->get_ScreenHeight(&height));
  ASSERT_HRESULT_SUCCEEDED(shell_->get_ScreenDepth(&depth));
  EXPECT_EQ(width, GetSystemMetrics(SM_CXSCREEN));
  EXPECT_EQ(height, GetSystemMetrics(SM_CYSCREEN));
  EXPECT_GT(depth, 0);
  // The cookie carries the place in the enumeration from call to call. It is nonzero after the
  // first mode and goes back to 0 when the list ends.
  LONG cookie = 0;
  short w = 0, h = 0, d = 0;
  ASSERT_EQ(shell_->EnumFirstDisplayMode(&cookie, &w, &h, &d), S_OK);
  EXPECT_NE(cookie, 0);
  // The count, which includes the first mode, is there to bound the loop: an enumeration that
  // never ends stops at 1000 and is caught by the cookie check.
  int modes = 1;
  while (modes < 1000 && shell_->EnumNextDisplayMode(&cookie, &w, &h, &d) == S_OK) ++modes;
  EXPECT_EQ(cookie, 0);
}

// Only modes that the display offers are taken; asking for the current one changes nothing.
TEST_F(Services, SetDisplayModeTakesOnlyOfferedModes) {
  short width = 0, height = 0, depth = 0;
  shell_->get_ScreenWidth(&width);
  shell_->get_ScreenHeight(&height);
  shell_->get_ScreenDepth(&depth);
  // The test asks for impossible modes and for the current one, so the desktop should keep its
  // resolution while it runs.
  EXPECT_EQ(shell_->SetDisplayMode(0, 480, 16), E_INVALIDARG);
  EXPECT_EQ(shell_->SetDisplayMode(12345, 7, 3), E_INVALIDARG);
  EXPECT_EQ(shell_->SetDisplayMode(width, height, depth), S_OK);
  EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), width);
}

// The child list is the z-order: Depth n puts a window after the n-th child, 32767 last;
// removing unlinks one child, destroying takes its children with it.
TEST_F(Services, ChildListOrderRemovalAndDestruction) {
  IFrame* frame = make_frame(0, 0, 100, 100);
  Ref<IWindow> root(root_of(frame));
  IWindow* a = child(root.get(), 0, 0, 10, 10);
  IWindow* b = child(root.get(), 0, 0, 10, 10);
  IWindow* c = child(root.get(), 0, 0, 10, 10);
  IWindow* grandchild = child(c, 0, 0, 5, 5);
  // Reads the list as a caller would, from the first child along the siblings. It returns bare
  // pointers without references; they stay valid because the test holds the windows made by
  // child().
  auto order = [&] {
    std::vector<IWindow*> list;
    Ref<IWindow> w;
    root->get_Children(w.put());
    while (w) {
      list.push_back(w.get());
      Ref<IWindow> next;
      w->get_Sibling(next.put());
      w.reset();
      // w takes a reference of its own, because next gives up its reference when this turn of the
      // loop ends.
      if (next) *w.put() = next.get(), next.get()->AddRef();
    }
    return list;
  };
  EXPECT_EQ(order(), (std::vector<IWindow*>{a, b, c}));
  a->put_Depth(32767);
  EXPECT_EQ(order(), (std::vector<IWindow*>{b, c, a}));
  // The list is b, c, a before this. Depth 1 means after the first child, b, so a lands between b
  // and c.
  a->put_Depth(1);
  EXPECT_EQ(order(), (std::vector<IWindow*>{b, a, c}));
  // A negative depth moves the window to the front, before every other child.
  a->put_Depth(-32768);
  EXPECT_EQ(order(), (std::vector<IWindow*>{a, b, c}));
  ASSERT_HRESULT_SUCCEEDED(root->RemoveChildWindow(b));
  EXPECT_EQ(order(), (std::vector<IWindow*>{a, c}));
  Ref<IWindow> parent;
  // The removed window is still a live object, since the test holds it, but it must no longer
  // point to its old parent.
  b->get_parent(parent.put());
  EXPECT_FALSE(parent);
  ASSERT_HRESULT_SUCCEEDED(root->DestroyChildWindow(c));
  EXPECT_EQ(order(), (std::vector<IWindow*>{a}));
  // Destroying c cuts the links in both directions: c lists no children and grandchild has no
  // parent. Both objects can still be asked, as the test holds references to them.
  Ref<IWindow> orphan;
  c->get_Children(orphan.put());
  EXPECT_FALSE(orphan);
  grandchild->get_parent(parent.put());
  EXPECT_FALSE(parent);
  // c is no longer a child of root, so removing it is an argument error and not a silent success.
  EXPECT_EQ(root->RemoveChildWindow(c), E_INVALIDARG);
}

// The caret belongs to one window at a time; removing the window takes it away.
TEST_F(Services, CaretWindowFollowsGrabAndRelease) {
  IFrame* frame = make_frame(0, 0, 100, 100);
  Ref<IWindow> root(root_of(frame));
  IWindow* a = child(root.get(), 0, 0, 10, 10);
  IWindow* b = child(root.get(), 20, 0, 10, 10);
  Ref<IWindow> caret;
  ASSERT_HRESULT_SUCCEEDED(a->GrabCaret());
  shell_->get_CaretWindow(caret.put());
  EXPECT_EQ(caret.get(), a);
  EXPECT_EQ(b->ReleaseCaret(), S_FALSE);  // b does not have it
  ASSERT_HRESULT_SUCCEEDED(root->RemoveChildWindow(a));
  shell_->get_CaretWindow(caret.put());
  EXPECT_FALSE(caret);
  ASSERT_HRESULT_SUCCEEDED(b->GrabCaret());
  ASSERT_EQ(b->ReleaseCaret(), S_OK);
  shell_->get_CaretWindow(caret.put());
  EXPECT_FALSE(caret);
  // The position belongs to the shell, not to a window: it can be set and read back while no
  // window holds the caret.
  ASSERT_HRESULT_SUCCEEDED(shell_->SetCaretPosition(3, 4));
  short x = 0, y = 0;
  shell_->GetCaretPosition(&x, &y);
  // One check for both values: 3 * 10 + 4 = 34.
  EXPECT_EQ(x * 10 + y, 34);
}

// The caret is drawn where it stands, as a bar in its colour or as its image, and
// only while a window holds it.
TEST_F(Services, DrawCaretShowsTheCaretOfTheCaretWindow) {
  IFrame* frame = make_frame(0, 0, 100, 100);
  Ref<IWindow> root(root_of(frame));
  IWindow* holder = child(root.get(), 0, 0, 10, 10);
  Ref<IImage> picture, caretImage;
  Ref<ICanvas> canvas, caretCanvas;
  ASSERT_HRESULT_SUCCEEDED(shell_->CreateImage(10, 10, 24, VARIANT_FALSE, 0, 0, 0, picture.put()));
  ASSERT_HRESULT_SUCCEEDED(picture->GetCanvas(canvas.put()));
  // Sets the pen as well as the brush, because the pen draws the rectangle's outline and would
  // otherwise leave a border in its old colour.
  auto fill = [](ICanvas* c, short w, short h, long color) {
    c->put_PenColor(color);
    c->put_BrushColor(color);
    c->put_BrushStyle(KZ_BRUSH_FILLED);
    c->DrawRectangle(0, 0, w, h);
  };
  // The start value of -1 equals none of the colours used here, so a read that writes nothing
  // cannot pass for a match.
  auto pixel = [&](short px, short py) {
    long color = -1;
    canvas->get_Pixel(px, py, &color);
    return color;
  };
  // Colours have red in the lowest byte, as a Win32 COLORREF does.
  const long white = 0xFFFFFF, red = 0x0000FF, green = 0x00FF00;
  fill(canvas.get(), 10, 10, white);
  shell_->put_CaretHeight(4);
  shell_->put_CaretColor(red);
  shell_->SetCaretPosition(2, 1);
  // Set after the fill, and unlike the caret's red, so that the pen check below can tell whether
  // DrawCaret put the canvas's pen back.
  canvas->put_PenColor(green);

  EXPECT_EQ(system_shell_->DrawCaret(canvas.get()), S_FALSE) << "no window holds the caret";
  EXPECT_EQ(pixel(2, 1), white);
  ASSERT_HRESULT_SUCCEEDED(holder->GrabCaret());
  ASSERT_HRESULT_SUCCEEDED(system_shell_->DrawCaret(canvas.get()));
  // With the caret at (2, 1) and a height of 4, the bar covers column 2 from row 1 to row 4; row 5
  // and column 3 stay white.
  EXPECT_EQ(pixel(2, 1), red);
  EXPECT_EQ(pixel(2, 4), red);
  EXPECT_EQ(pixel(2, 5), white) << "the bar is CaretHeight tall";
  EXPECT_EQ(pixel(3, 1), white) << "and one pixel wide";
  long pen = 0;
  canvas->get_PenColor(&pen);
  EXPECT_EQ(pen, green) << "the canvas keeps its own pen";

  ASSERT_HRESULT_SUCCEEDED(shell_->CreateImage(2, 2, 24, VARIANT_FALSE, 0, 0, 0, caretImage.put()));
  ASSERT_HRESULT_SUCCEEDED(caretImage->GetCanvas(caretCanvas.put()));
  fill(caretCanvas.get(), 2, 2, green);
  shell_->putref_CaretImage(caretImage.get());
  ASSERT_HRESULT_SUCCEEDED(system_shell_->DrawCaret(canvas.get()));
  // The 2 by 2 image at (2, 1) covers columns 2 and 3 and rows 1 and 2. Its far corner lies
  // outside the old bar, so green there can come only from the image.
  EXPECT_EQ(pixel(3, 2), green) << "a caret image takes the bar's place";
  EXPECT_EQ(system_shell_->DrawCaret(nullptr), E_POINTER);
}

// The caret bar is one solid pixel wide and CaretHeight tall whatever pen the painting code
// left on the canvas, and that pen is left as it was.
TEST_F(Services, DrawCaretIgnoresThePenOfTheCanvas) {
  IFrame* frame = make_frame(0, 0, 100, 100);
  Ref<IWindow> root(root_of(frame));
  IWindow* holder = child(root.get(), 0, 0, 10, 10);
  ASSERT_HRESULT_SUCCEEDED(holder->GrabCaret());
  Ref<IImage> picture;
  Ref<ICanvas> canvas;
  ASSERT_HRESULT_SUCCEEDED(shell_->CreateImage(12, 12, 24, VARIANT_FALSE, 0, 0, 0, picture.put()));
  ASSERT_HRESULT_SUCCEEDED(picture->GetCanvas(canvas.put()));
  const long white = 0xFFFFFF, red = 0x0000FF;
  shell_->put_CaretHeight(6);
  shell_->put_CaretColor(red);
  shell_->SetCaretPosition(4, 2);
  // The row with width 1 isolates the pattern: its pen is as thin as the bar, so only the dots
  // could spoil it.
  struct Row {
    long width;
    PenPatternConstants pattern;
  } rows[] = {{3, KZ_PEN_PATTERN_SOLID}, {1, KZ_PEN_PATTERN_DOT}, {5, KZ_PEN_PATTERN_DASH}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.width);
    // The row before left a wide or broken pen. Without this reset it would draw the outline of
    // the white background too.
    canvas->put_PenWidth(1);
    canvas->put_PenPattern(KZ_PEN_PATTERN_SOLID);
    canvas->put_PenColor(white);
    canvas->put_BrushColor(white);
    canvas->put_BrushStyle(KZ_BRUSH_FILLED);
    canvas->DrawRectangle(0, 0, 12, 12);
    canvas->put_PenWidth(row.width);
    canvas->put_PenPattern(row.pattern);
    ASSERT_HRESULT_SUCCEEDED(system_shell_->DrawCaret(canvas.get()));
    for (short y = 0; y < 12; ++y) {
      // Columns 2 to 6 leave two on each side of the bar, enough to catch a pen 5 wide centred on
      // column 4.
      for (short x = 2; x < 7; ++x) {
        long color = -1;
        canvas->get_Pixel(x, y, &color);
        // The bar starts at row 2 and is 6 tall, so row 7 is its last and row 8 is white again.
        bool bar = x == 4 && y >= 2 && y < 8;
        EXPECT_EQ(color, bar ? red : white) << "at " << x << "," << y;
      }
    }
    long width = 0;
    PenPatternConstants pattern = KZ_PEN_PATTERN_SOLID;
    canvas->get_PenWidth(&width);
    canvas->get_PenPattern(&pattern);
    EXPECT_EQ(width, row.width);
    EXPECT_EQ(pattern, row.pattern);
  }
}

// A frame around a window that the application made: input reaches the root window;
// destroying the frame gives the window its own procedure back.
TEST_F(Services, FrameAroundForeignWindow) {
  WNDCLASSA wc{};
  // A known procedure, so that the test can tell at the end whether the window got back exactly
  // what it had.
  wc.lpfnWndProc = DefWindowProcA;
  wc.hInstance = GetModuleHandleA(nullptr);
  wc.lpszClassName = "KZTestOwnWindow";
  RegisterClassA(&wc);
  HWND own = CreateWindowExA(0, wc.lpszClassName, "own", WS_POPUP | WS_VISIBLE, 0, 0, 90, 70, nullptr, nullptr,
                             wc.hInstance, nullptr);
  ASSERT_NE(own, nullptr);
  Ref<IFrame> frame;
  ASSERT_HRESULT_SUCCEEDED(
      system_shell_->CreateFrameFromWindow(static_cast<LONG>(reinterpret_cast<INT_PTR>(own)), frame.put()));
  Ref<IWindow> root(root_of(frame.get()));
  listen(root.get(), "root");
  flush();  // the first paint of the adopted window
  // Drops what the first paint logged, so that the sequence below holds the click alone.
  log_.clear();
  click(own, 7, 8);
  ok_sequence(log_, {{"root", "PointerDown", Args::Check, 7, 8, -1}, {"root", "PointerUp", Args::Check, 7, 8, -1}});
  ASSERT_HRESULT_SUCCEEDED(shell_->DestroyFrame(frame.get()));
  // The application made the window, so DestroyFrame takes away just the frame; the test destroys
  // the window itself.
  EXPECT_TRUE(IsWindow(own));
  // Class, window and this read are all ANSI. Reading a procedure across the ANSI and Unicode
  // variants can return a handle in place of its address, and the comparison would fail.
  EXPECT_EQ(reinterpret_cast<WNDPROC>(GetWindowLongPtrA(own, GWLP_WNDPROC)), DefWindowProcA);
  DestroyWindow(own);
  EXPECT_EQ(system_shell_->CreateFrameFromWindow(0, frame.put()), E_HANDLE);
}

// A window that already is a frame's cannot become a second frame's: two frames would share
// its record. The first frame goes on working.
TEST_F(Services, CreateFrameFromWindowRefusesAFramesWindow) {
  IFrame* existing = make_frame(0, 0, 90, 70);
  HWND hwnd = hwnd_of(existing);
  Ref<IFrame> second;
  // The handle is valid but taken, which gives a different error from the E_HANDLE of a null
  // handle.
  EXPECT_EQ(system_shell_->CreateFrameFromWindow(static_cast<LONG>(reinterpret_cast<INT_PTR>(hwnd)), second.put()),
            E_INVALIDARG);
  EXPECT_FALSE(second);
  Ref<IWindow> root(root_of(existing));
  listen(root.get(), "root");
  log_.clear();
  // The refused call must not have touched the record of the first frame; a click that still
  // reaches its root shows this.
  click(hwnd, 7, 8);
  ok_sequence(log_, {{"root", "PointerDown", Args::Check, 7, 8, -1}, {"root", "PointerUp", Args::Check, 7, 8, -1}});
}

}  // namespace
}  // namespace kztest
