// Handlers that cut a control's events, or let go of the control, while it is still at
// work on the input that fired them. Nothing may reach a freed object: the fault watch
// counts what the system swallows, and the run's heap checking makes a freed object fault.
// Afterwards the frame still answers the pointer: no capture is left behind.
#include <olectl.h>

#include <functional>
#include <string>
#include <vector>

#include "module/com_object.h"
#include "module/subscription.h"
#include "tests/controls/grid_events.h"
#include "tests/fault_watch.h"
#include "tests/shell/shell_fixture.h"

namespace kztest {
namespace {

using Handler = std::function<void(const char* event)>;

// A scroll bar's position changes; the handler hears the reason's name.
class ScrollEvents : public IScrollEvents {
 public:
  static constexpr auto& kInterfaces = kz::only_interface<ScrollEvents, IScrollEvents>;
  Handler on_event;
  int changes = 0;
  STDMETHODIMP PositionChanged(IScrollBar*, short, ScrollReasonConstants reason) override {
    ++changes;
    if (on_event) on_event(reason == KZ_SCROLL_DRAG ? "Drag" : "Step");
    return S_OK;
  }
};

class Reentry : public OneFrameTest {
 protected:
  Reentry() : OneFrameTest({40, 40, 240, 200}) {}
  void SetUp() override {
    OneFrameTest::SetUp();
    if (HasFatalFailure()) return;
    // A window apart from the control, whose presses show that the frame still takes input.
    witness_ = listen(child(root_.get(), 200, 150, 30, 30), "witness");
  }
  // The handler of event cuts the control's events and, when asked, drops the test's
  // reference, which is the last one.
  template <class Control>
  Handler let_go_on(const std::string& event, Ref<Control>& control, bool release) {
    return [this, event, &control, release](const char* seen) {
      if (event != seen || !events_of_control_.connected()) return;
      events_of_control_.end();
      if (release) control.reset();
    };
  }
  void expect_frame_still_answers() {
    log_.clear();
    click(hwnd_, 210, 160);
    EXPECT_EQ(log_.count("PointerDown"), 1u) << log_.describe();
  }

  WindowSink* witness_ = nullptr;
  kz::Subscription events_of_control_;
};

// ---- the grid

struct GridCase {
  const char* event;
  bool focused;
  bool release;
};

class GridReentry : public Reentry, public ::testing::WithParamInterface<GridCase> {
 protected:
  // Two columns of 20-pixel cells at (10, 10): rows 0 to 2.
  void make_grid(bool owner_draw) {
    ASSERT_HRESULT_SUCCEEDED(host_.create(L"CGridBase", grid_.put()));
    grid_->put_Cols(2);
    grid_->put_Rows(3);
    grid_->put_DefaultRowHeight(20);
    grid_->put_OwnerDraw(owner_draw ? VARIANT_TRUE : VARIANT_FALSE);
    tessel_ = child(root_.get(), 10, 10, 120, 80);
    ASSERT_HRESULT_SUCCEEDED(grid_->InitWindow(tessel_));
    ASSERT_HRESULT_SUCCEEDED(events_of_control_.advise(grid_.get(), IID_IGridBaseEvents3, &sink_));
    flush();
  }
  void cause(const std::string& event) {
    if (event == "PaintCell") {
      root_->Invalidate();
      flush();
    } else if (event == "KeyCRLF") {
      post(hwnd_, WM_KEYDOWN, VK_RETURN, 1);
      post(hwnd_, WM_KEYUP, VK_RETURN, 0xC0000001);
    } else {
      click(hwnd_, 10 + 1 + 5, 10 + 1 + 25);  // the first cell of the second row
    }
  }
  GridSink sink_{log_, "grid"};
  Ref<IGridBase4> grid_;
  IWindow* tessel_ = nullptr;
};

TEST_P(GridReentry, HandlerLetsGoOfTheGrid) {
  const GridCase& c = GetParam();
  ASSERT_NO_FATAL_FAILURE(make_grid(std::string(c.event) == "PaintCell"));
  if (c.focused) {
    Ref<IWindow> view;
    ASSERT_HRESULT_SUCCEEDED(tessel_->get_Children(view.put()));
    ASSERT_HRESULT_SUCCEEDED(view->GrabFocus());
  }
  sink_.on_event = let_go_on(c.event, grid_, c.release);
  {
    FaultWatch watch;
    cause(c.event);
    EXPECT_EQ(watch.faults(), 0) << "an access violation at " << watch.last_address();
  }
  EXPECT_FALSE(events_of_control_.connected()) << c.event << " never came";
  Ref<IWindow> view;
  tessel_->get_Children(view.put());
  EXPECT_EQ(static_cast<bool>(view), !c.release) << "a freed grid takes its drawing window with it";
  expect_frame_still_answers();
}

INSTANTIATE_TEST_SUITE_P(Events, GridReentry,
                         ::testing::Values(GridCase{"PaintCell", false, false}, GridCase{"PaintCell", false, true},
                                           GridCase{"MouseDown", false, false}, GridCase{"MouseDown", false, true},
                                           GridCase{"MouseDown", true, true}, GridCase{"SelectCell", false, true},
                                           GridCase{"Click", false, true}, GridCase{"Click", true, true},
                                           GridCase{"KeyCRLF", true, true}),
                         [](const ::testing::TestParamInfo<GridCase>& info) {
                           return std::string(info.param.event) + (info.param.focused ? "Focused" : "") +
                                  (info.param.release ? "Released" : "Disconnected");
                         });

// ---- the scroll bar

enum class Gesture { ArrowPress, ThumbDrag, HeldArrow };
// What the handler takes from the bar: its events, its window, or (for a window's own bar)
// the owner's bar as a whole.
enum class Takes { Events, Window, OwnBar };

struct BarCase {
  std::string name;
  Gesture gesture;
  const char* event;  // the reason whose handler lets go: "Step" or "Drag"
  int after;          // changes heard before the handler lets go
  Takes takes;
  bool release;
};

class BarReentry : public Reentry, public ::testing::WithParamInterface<BarCase> {
 protected:
  // A vertical bar 160 long at y 20, Min 0, Max 100: on a window of its own at x 20, or a
  // window's own bar at the right edge of that window.
  void make_bar(Takes takes) {
    if (takes == Takes::OwnBar) {
      owner_ = child(root_.get(), 0, 20, 40, 160);
      ASSERT_HRESULT_SUCCEEDED(owner_->put_VerticalScrollEnabled(VARIANT_TRUE));
      ASSERT_HRESULT_SUCCEEDED(owner_->get_VerticalScrollBar(bar_.put()));
    } else {
      ASSERT_HRESULT_SUCCEEDED(host_.create(L"CScrollBar", bar_.put()));
      ASSERT_HRESULT_SUCCEEDED(bar_->putref_window(child(root_.get(), 20, 20, 13, 160)));
    }
    Ref<IWindow> window;
    ASSERT_HRESULT_SUCCEEDED(bar_->get_window(window.put()));
    short left = 0, top = 0, width = 0, height = 0;
    window->GetBounds(&left, &top, &width, &height);
    x_ = static_cast<short>(left + width / 2);
    bar_->put_Max(100);
    bar_->put_SmallChange(1);
    bar_->put_LargeChange(10);
    ASSERT_HRESULT_SUCCEEDED(events_of_control_.advise(bar_.get(), DIID__IScrollEvents_dispatch, &sink_));
  }
  Handler let_go(const BarCase& c) {
    return [this, c](const char* seen) {
      if (c.event != std::string(seen) || !events_of_control_.connected()) return;
      events_of_control_.end();
      if (c.takes == Takes::Window) bar_->putref_window(nullptr);
      if (c.takes == Takes::OwnBar) owner_->put_VerticalScrollEnabled(VARIANT_FALSE);
      if (c.release) bar_.reset();
    };
  }
  void run_for(DWORD ms) {
    DWORD end = GetTickCount() + ms;
    while (static_cast<long>(end - GetTickCount()) > 0) events_->Iterate(10);
  }
  void perform(Gesture gesture) {
    const short arrow_y = 20 + 160 - 3;
    switch (gesture) {
      case Gesture::ArrowPress: click(hwnd_, x_, arrow_y); break;
      case Gesture::ThumbDrag:
        post(hwnd_, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x_, 20 + 20 + 3));
        for (short y = 45; y <= 170; y += 5) post(hwnd_, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(x_, y));
        post(hwnd_, WM_LBUTTONUP, 0, MAKELPARAM(x_, 170));
        break;
      case Gesture::HeldArrow:
        post(hwnd_, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x_, arrow_y));
        run_for(1200);
        post(hwnd_, WM_LBUTTONUP, 0, MAKELPARAM(x_, arrow_y));
        break;
    }
  }
  kz::Object<ScrollEvents, kz::Freed::ByScope> sink_;
  Ref<IScrollBar> bar_;
  IWindow* owner_ = nullptr;
  short x_ = 0;
};

TEST_P(BarReentry, HandlerLetsGoOfTheBar) {
  const BarCase& c = GetParam();
  ASSERT_NO_FATAL_FAILURE(make_bar(c.takes));
  Handler let_go = this->let_go(c);
  sink_.on_event = [&](const char* seen) {
    if (sink_.changes > c.after) let_go(seen);
  };
  {
    FaultWatch watch;
    perform(c.gesture);
    EXPECT_EQ(watch.faults(), 0) << "an access violation at " << watch.last_address();
  }
  EXPECT_FALSE(events_of_control_.connected()) << c.name << ": the handler never ran";
  Ref<IWindow> capture;
  system_shell_->get_CaptureWindow(capture.put());
  EXPECT_FALSE(capture) << "the pointer is still captured";
  expect_frame_still_answers();
}

std::vector<BarCase> bar_cases() {
  struct Way {
    const char* name;
    Gesture gesture;
    const char* event;
    int after;
  };
  const Way ways[] = {{"ArrowPress", Gesture::ArrowPress, "Step", 0},
                      {"Drag", Gesture::ThumbDrag, "Drag", 1},
                      {"Repeat", Gesture::HeldArrow, "Step", 1}};
  struct Taking {
    const char* name;
    Takes takes;
    bool release;
  };
  const Taking takings[] = {{"Disconnects", Takes::Events, false}, {"Releases", Takes::Events, true},
                            {"TakesTheWindow", Takes::Window, false},
                            {"TakesTheWindowAndReleases", Takes::Window, true},
                            {"DisablesTheOwnersBar", Takes::OwnBar, false},
                            {"DisablesTheOwnersBarAndReleases", Takes::OwnBar, true}};
  std::vector<BarCase> cases;
  for (const Way& way : ways) {
    for (const Taking& taking : takings) {
      cases.push_back({std::string(way.name) + taking.name, way.gesture, way.event, way.after, taking.takes,
                       taking.release});
    }
  }
  return cases;
}

INSTANTIATE_TEST_SUITE_P(Gestures, BarReentry, ::testing::ValuesIn(bar_cases()),
                         [](const ::testing::TestParamInfo<BarCase>& info) { return info.param.name; });

// ---- the text box

// The window's own listener (the application's, say) takes the window from the box when the
// press moves the focus to it, before the box has finished with the press.
TEST_F(Reentry, FocusHandlerTakesTheTextBoxsWindow) {
  for (bool release : {false, true}) {
    SCOPED_TRACE(release ? "and releases the box" : "keeps the box");
    Ref<ITextEdit> edit;
    ASSERT_HRESULT_SUCCEEDED(host_.create(L"CTextEdit", edit.put()));
    IWindow* window = child(root_.get(), 20, 20, 150, 30);
    ASSERT_HRESULT_SUCCEEDED(edit->putref_window(window));
    WindowSink* sink = listen(window, "box");
    bool taken = false;
    sink->on_event = [&](const char* event) {
      if (std::string(event) != "FocusChanged" || taken) return;
      taken = true;
      edit->putref_window(nullptr);
      if (release) edit.reset();
    };
    {
      FaultWatch watch;
      click(hwnd_, 30, 30);
      EXPECT_EQ(watch.faults(), 0) << "an access violation at " << watch.last_address();
    }
    EXPECT_TRUE(taken) << "the focus never moved";
    Ref<IWindow> capture;
    system_shell_->get_CaptureWindow(capture.put());
    EXPECT_FALSE(capture) << "the pointer is still captured";
    expect_frame_still_answers();
    root_->DestroyChildWindow(window);
  }
}

}  // namespace
}  // namespace kztest
