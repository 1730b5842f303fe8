// The input box as a real modal dialog: each test answers it with input posted while it is
// open (from a thread timer that the dialog's own loop dispatches), and a watchdog closes a
// dialog that nothing answered, so no run waits for a person.
#include <windows.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "tests/fault_watch.h"
#include "tests/shell/shell_fixture.h"

namespace {

using kztest::Ref;

// WM_TIMER is only produced when no posted message is waiting, so input posted by one step is
// taken from the queue before the next tick runs another.
constexpr UINT kStepMs = 40;
constexpr DWORD kWatchdogMs = 8000;  // long enough for every answer under a loaded machine

// Steps run one per timer tick while a dialog with the given title is open.
struct Script {
  std::wstring title;
  std::vector<std::function<void(HWND dialog)>> steps;
  // Index of the step to run next; it equals steps.size() once every step has been started.
  size_t next = 0;
  DWORD started = 0;
  DWORD watchdog_ms = kWatchdogMs;
  bool timed_out = false;
  // The last window found under the title. It is kept after the dialog closes, so a test can ask
  // whether that window still exists.
  HWND seen = nullptr;
};
// A timer callback gets no pointer of its own, so tick reaches the running script through this. It
// is set only while show has its timer alive.
Script* g_script = nullptr;

// Called from whichever message loop is dispatching on this thread, which is the dialog's own
// while show is blocked. The dialog is found by title alone, so each test needs a title that no
// other top-level window has.
void CALLBACK tick(HWND, UINT, UINT_PTR, DWORD) {
  Script& s = *g_script;
  HWND dialog = FindWindowW(nullptr, s.title.c_str());
  if (dialog) s.seen = dialog;
  // The unsigned difference stays right when GetTickCount wraps. Once the time is over no further
  // step runs, and each later tick posts WM_CLOSE again until the dialog is gone.
  if (GetTickCount() - s.started > s.watchdog_ms) {
    s.timed_out = true;
    if (dialog) PostMessageW(dialog, WM_CLOSE, 0, 0);
    return;
  }
  // The index moves on before the step is called, so a step that pumps messages and re-enters tick
  // does not run twice. Without a dialog no step is used up.
  if (dialog && s.next < s.steps.size()) s.steps[s.next++](dialog);
}

// Client coordinates of the dialog's buttons: 65 x 20 at 69 px from the right edge.
LPARAM ok_point(HWND dialog) {
  RECT r;
  GetClientRect(dialog, &r);
  // The middle of the button, roughly: in a client area 200 px wide it spans x 131 to 196 and y 4
  // to 24, and the point is (161, 14).
  return MAKELPARAM(r.right - 69 + 30, 4 + 10);
}
LPARAM cancel_point(HWND dialog) {
  RECT r;
  GetClientRect(dialog, &r);
  return MAKELPARAM(r.right - 69 + 30, 28 + 10);
}
// Posted rather than sent, so this returns before the click is handled; the window sees it when a
// loop next takes messages.
void click_at(HWND window, LPARAM point) {
  PostMessageW(window, WM_LBUTTONDOWN, MK_LBUTTON, point);
  PostMessageW(window, WM_LBUTTONUP, 0, point);
}
// Only the pointer is captured, so the text must outlive the steps; the string literals passed
// here do. The characters are posted directly and need no key translation.
std::function<void(HWND)> type(const WCHAR* text) {
  return [text](HWND dialog) {
    for (const WCHAR* c = text; *c; ++c) PostMessageW(dialog, WM_CHAR, *c, 1);
  };
}
// A key pressed and released, turned into its character by the dialog's loop.
std::function<void(HWND)> press(WPARAM key) {
  return [key](HWND dialog) {
    PostMessageW(dialog, WM_KEYDOWN, key, 1);
    // The high bits mark a key that was down and is now being released; the low bit is a repeat
    // count of one.
    PostMessageW(dialog, WM_KEYUP, key, 0xC0000001);
  };
}
const std::function<void(HWND)> click_ok = [](HWND d) { click_at(d, ok_point(d)); };
const std::function<void(HWND)> click_cancel = [](HWND d) { click_at(d, cancel_point(d)); };
const std::function<void(HWND)> close_box = [](HWND d) { PostMessageW(d, WM_CLOSE, 0, 0); };
// Uses up one tick, giving the dialog time to handle what earlier steps posted.
const std::function<void(HWND)> wait_a_tick = [](HWND) {};

struct Answer {
  HRESULT hr;
  std::wstring text;
  // Tells a null result from an empty string, since text is empty for both: a failed call gives
  // null, Cancel gives an empty string.
  bool text_is_null;
};

class InputBoxTest : public kztest::ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    ASSERT_HRESULT_SUCCEEDED(host_.create(L"CInputBox", box_.put()));
  }
  // Kept out of this fixture's SetUp so that the failure test can run without the control module.
  void load_controls() {
    ASSERT_HRESULT_SUCCEEDED(
        host_.runtime()->load_module((kztest::program_folder() + L"kzstandincontrols.dll").c_str()));
  }
  // Blocks until the dialog ends, with the steps running inside ShowInputBox. Steps may therefore
  // capture a test's locals by reference, and script_ can still be read afterwards.
  Answer show(const WCHAR* prompt, const WCHAR* title, const WCHAR* initial,
              std::vector<std::function<void(HWND)>> steps, long x = 100, long y = 80,
              DWORD watchdog_ms = kWatchdogMs) {
    script_ = Script{title, std::move(steps), 0, GetTickCount(), watchdog_ms, false, nullptr};
    // Must be set before the timer starts and cleared only after it is killed, because tick
    // dereferences it unchecked.
    g_script = &script_;
    // With no window the requested id is ignored, so the returned one is what KillTimer needs.
    UINT_PTR timer = SetTimer(nullptr, 0, kStepMs, tick);
    BSTR p = SysAllocString(prompt), t = SysAllocString(title), d = SysAllocString(initial);
    BSTR help = SysAllocString(L"help.chm");
    // Starts as a non-null value, so a null afterwards can only have been written by the call.
    BSTR result = reinterpret_cast<BSTR>(1);
    HRESULT hr = box_->ShowInputBox(p, t, d, x, y, help, 7, &result);
    KillTimer(nullptr, timer);
    g_script = nullptr;
    Answer answer{hr, result ? std::wstring(result, SysStringLen(result)) : L"", result == nullptr};
    SysFreeString(result);
    for (BSTR b : {p, t, d, help}) SysFreeString(b);
    return answer;
  }

  Ref<IInputBox> box_;
  Script script_;
};

TEST_F(InputBoxTest, AControlThatCannotBeMadeFailsTheCallAndLeavesNoDialog) {
  // Without the host's control module there is no label or button to place.
  Answer answer = show(L"Name?", L"No controls", L"x", {});
  EXPECT_TRUE(FAILED(answer.hr)) << std::hex << answer.hr;
  EXPECT_TRUE(answer.text_is_null);
  EXPECT_EQ(FindWindowW(nullptr, L"No controls"), nullptr);
  Ref<IFrame> current;
  shell_->GetCurrentFrame(current.put());
  EXPECT_EQ(current.get(), nullptr);
  EXPECT_FALSE(script_.timed_out);
}

class OpenInputBoxTest : public InputBoxTest {
 protected:
  void SetUp() override {
    InputBoxTest::SetUp();
    load_controls();
  }
};

TEST_F(OpenInputBoxTest, TheAnswerDecidesTheResult) {
  struct Row {
    const char* what;
    const WCHAR* initial;
    std::vector<std::function<void(HWND)>> steps;
    std::wstring expected;
  } rows[] = {
      {"Ok keeps the default", L"Anna", {wait_a_tick, click_ok}, L"Anna"},
      {"Ok returns what was typed", L"", {wait_a_tick, type(L"Bob 7"), wait_a_tick, click_ok}, L"Bob 7"},
      {"typing goes on after the default", L"abc", {wait_a_tick, type(L"xyz"), wait_a_tick, click_ok}, L"abcxyz"},
      {"Backspace takes back the default's end",
       L"abc",
       {wait_a_tick, press(VK_BACK), press(VK_BACK), type(L"z"), wait_a_tick, click_ok},
       L"az"},
      {"Cancel returns empty", L"Anna", {wait_a_tick, type(L"xyz"), click_cancel}, L""},
      {"the close box returns empty", L"Anna", {wait_a_tick, type(L"xyz"), close_box}, L""},
      {"a click pressed on Ok and released on Cancel chooses nothing; Cancel then answers",
       L"Anna",
       {wait_a_tick,
        [](HWND d) {
          PostMessageW(d, WM_LBUTTONDOWN, MK_LBUTTON, ok_point(d));
          PostMessageW(d, WM_LBUTTONUP, 0, cancel_point(d));
        },
        wait_a_tick, click_cancel},
       L""},
  };
  for (Row& row : rows) {
    SCOPED_TRACE(row.what);
    // The steps are copied into the script, so row.steps keeps its size for the check below. In
    // the Backspace row, "abc" loses two characters and gains "z", giving "az".
    Answer answer = show(L"Your name?", L"Answer test", row.initial, row.steps);
    ASSERT_HRESULT_SUCCEEDED(answer.hr);
    EXPECT_FALSE(answer.text_is_null);
    EXPECT_EQ(answer.text, row.expected);
    EXPECT_FALSE(script_.timed_out);
    EXPECT_EQ(script_.next, row.steps.size()) << "answered before every step ran";
    EXPECT_NE(script_.seen, nullptr);
    EXPECT_FALSE(IsWindow(script_.seen)) << "the dialog's window outlived the call";
  }
}

TEST_F(OpenInputBoxTest, TheDialogStandsBelowAndRightOfThePointGiven) {
  RECT where{};
  Answer answer =
      show(L"Where?", L"Placement test", L"", {[&](HWND d) { GetWindowRect(d, &where); }, close_box}, 150, 90);
  ASSERT_HRESULT_SUCCEEDED(answer.hr);
  // The offset is 20 px right and 40 px down: 150 + 20 = 170 and 90 + 40 = 130.
  EXPECT_EQ(where.left, 170);
  EXPECT_EQ(where.top, 130);
  EXPECT_EQ(where.right - where.left, 200);
  EXPECT_EQ(where.bottom - where.top, 125);
}

// The pixels of the dialog's client area: the background under the controls, and the
// edit field (white) with its caret, the only black in it while it holds no text.
struct DialogLook {
  // Starts as no colour at all, so the colour checks fail if the step that looks never ran.
  COLORREF corner = CLR_INVALID, below_the_field = CLR_INVALID;
  int black_in_field = 0, black_columns = 0;
};

DialogLook look_of(HWND dialog) {
  DialogLook look;
  RECT client;
  GetClientRect(dialog, &client);
  HDC dc = GetDC(dialog);
  look.corner = GetPixel(dc, 1, 1);
  // Inside the 4 px margin under the field: with a client height of 100 the field covers rows 76
  // to 95 and this reads row 98.
  look.below_the_field = GetPixel(dc, 10, client.bottom - 2);
  const int top = client.bottom - 24, bottom = client.bottom - 4;  // the field: 20 px above a 4 px margin
  for (int x = 4; x < client.right - 4; ++x) {
    int in_column = 0;
    for (int y = top; y < bottom; ++y) in_column += GetPixel(dc, x, y) == RGB(0, 0, 0);
    look.black_in_field += in_column;
    look.black_columns += in_column > 0;
  }
  ReleaseDC(dialog, dc);
  return look;
}

TEST_F(OpenInputBoxTest, TheDialogPaintsItsBackgroundAndTheFieldsCaret) {
  DialogLook look;
  Answer answer =
      show(L"Name?", L"Look test", L"", {wait_a_tick, wait_a_tick, [&](HWND d) { look = look_of(d); }, close_box});
  ASSERT_HRESULT_SUCCEEDED(answer.hr);
  EXPECT_EQ(look.corner, RGB(0xC0, 0xC0, 0xC0));
  EXPECT_EQ(look.below_the_field, RGB(0xC0, 0xC0, 0xC0));
  // With a single black column, the count of black pixels is also the caret's height.
  EXPECT_EQ(look.black_columns, 1) << "the caret is one bar";
  EXPECT_GE(look.black_in_field, 8) << "as tall as a line";
}

TEST_F(OpenInputBoxTest, ClicksOutsideTheDialogReachNothingWhileItIsOpen) {
  IFrame* behind = make_frame(0, 0, 400, 300);
  Ref<IWindow> root(root_of(behind));
  // Fills the frame, so both clicked points lie on it and would be logged if they got through.
  IWindow* target = child(root.get(), 0, 0, 400, 300);
  listen(target, "behind");
  HWND other = hwnd_of(behind);
  // Posted messages reach even a disabled window, so disabling the frame behind would not by
  // itself keep the counts at zero.
  Answer answer = show(L"Name?", L"Outside test", L"Anna",
                       {wait_a_tick, [&](HWND) { click_at(other, MAKELPARAM(10, 10)); },
                        [&](HWND) { click_at(other, MAKELPARAM(390, 290)); }, wait_a_tick, click_ok});
  ASSERT_HRESULT_SUCCEEDED(answer.hr);
  EXPECT_EQ(answer.text, L"Anna");
  EXPECT_EQ(log_.count("PointerDown"), 0u) << log_.describe();
  EXPECT_EQ(log_.count("PointerUp"), 0u) << log_.describe();
  // Once the dialog is gone the same click arrives.
  click(other, 10, 10);
  // Also shows that the listener works, so the zeros above were not due to a deaf one.
  EXPECT_EQ(log_.count("PointerDown"), 1u) << log_.describe();
}

TEST_F(OpenInputBoxTest, TheFocusReturnsToTheDialogWhenItGoesElsewhere) {
  IFrame* behind = make_frame(0, 0, 300, 200);
  HWND other = hwnd_of(behind);
  HWND focus_after = nullptr, dialog_hwnd = nullptr;
  Answer answer = show(L"Name?", L"Focus test", L"",
                       {wait_a_tick, [&](HWND) { SetFocus(other); }, wait_a_tick, wait_a_tick,
                        [&](HWND d) {
                          // Read while the dialog is still open, since its window is gone once
                          // show returns.
                          focus_after = GetFocus();
                          dialog_hwnd = d;
                        },
                        close_box});
  ASSERT_HRESULT_SUCCEEDED(answer.hr);
  EXPECT_EQ(focus_after, dialog_hwnd);
}

TEST_F(OpenInputBoxTest, ADialogNobodyAnswersEndsByTheWatchdog) {
  // No steps, so tick only polls until 1500 ms have passed and then posts WM_CLOSE, which answers
  // as the close box does.
  Answer answer = show(L"Name?", L"Unanswered", L"Anna", {}, 100, 80, 1500);
  ASSERT_HRESULT_SUCCEEDED(answer.hr);
  EXPECT_TRUE(script_.timed_out);
  EXPECT_EQ(answer.text, L"");
}

// An application's handler that destroys the dialog's frame while it is open (here a step
// run by the dialog's loop): the dialog answers Cancel, and nothing of it (its painter, its
// edit field) is reached afterwards.
TEST_F(OpenInputBoxTest, ADialogWhoseFrameIsDestroyedFromUnderItAnswersCancel) {
  // Created before the dialog opens and read after the flush, so a late touch of the destroyed
  // frame is counted too.
  kztest::FaultWatch watch;
  Answer answer =
      show(L"Name?", L"Destroyed test", L"Anna", {wait_a_tick, type(L"xyz"), [&](HWND) {
                                                    Ref<IFrame> current;
                                                    // A failed assertion here leaves only this step, not
                                                    // the test; the dialog would then stay open until
                                                    // the watchdog closes it.
                                                    ASSERT_HRESULT_SUCCEEDED(shell_->GetCurrentFrame(current.put()));
                                                    ASSERT_HRESULT_SUCCEEDED(shell_->DestroyFrame(current.get()));
                                                  }});
  ASSERT_HRESULT_SUCCEEDED(answer.hr);
  EXPECT_EQ(answer.text, L"");
  EXPECT_FALSE(script_.timed_out);
  flush();
  EXPECT_EQ(watch.faults(), 0) << "an access violation at " << watch.last_address();
}

TEST_F(OpenInputBoxTest, AQuitWhileTheDialogIsOpenCancelsItAndReachesTheOuterLoop) {
  Answer answer = show(L"Name?", L"Quit test", L"Anna", {wait_a_tick, [](HWND) { PostQuitMessage(3); }});
  ASSERT_HRESULT_SUCCEEDED(answer.hr);
  EXPECT_EQ(answer.text, L"");
  EXPECT_FALSE(script_.timed_out);
  MSG msg;
  // The dialog's loop must pass the quit on with its exit code for it to be found here. Removing
  // it also keeps it from cancelling the next dialog opened on this thread.
  ASSERT_TRUE(PeekMessageW(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
  EXPECT_EQ(msg.wParam, 3u);
}

}  // namespace
