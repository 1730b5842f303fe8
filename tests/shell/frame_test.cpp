// Frames and the system object: close requests, focus moving between two frames, and
// the application's activation as another process's window comes and goes.
#include "module/subscription.h"
#include "tests/fault_watch.h"
#include "tests/shell/shell_fixture.h"

namespace kztest {
namespace {

constexpr char kForeignClass[] = "KZTestForeignWindow";
constexpr WCHAR kForeignSwitch[] = L"--kz-foreign-window";

// Started as a second process by the activation test: shows one window of another
// process and lives until it is closed (or 30 seconds pass).
void run_foreign_window() {
  WNDCLASSA wc{};
  wc.lpfnWndProc = DefWindowProcA;
  wc.hInstance = GetModuleHandleA(nullptr);
  wc.lpszClassName = kForeignClass;
  RegisterClassA(&wc);
  HWND hwnd = CreateWindowExA(0, kForeignClass, "foreign", WS_POPUP | WS_VISIBLE, 400, 400, 80, 80, nullptr, nullptr,
                              wc.hInstance, nullptr);
  DWORD until = GetTickCount() + 30000;
  MSG msg;
  while (IsWindow(hwnd) && GetTickCount() < until) {
    if (MsgWaitForMultipleObjects(0, nullptr, FALSE, 100, QS_ALLINPUT) == WAIT_TIMEOUT) continue;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
      if (msg.message == WM_CLOSE && msg.hwnd == hwnd) DestroyWindow(hwnd);
      DispatchMessageA(&msg);
    }
  }
}

const bool g_foreign_process = [] {
  if (wcsstr(GetCommandLineW(), kForeignSwitch)) {
    run_foreign_window();
    ExitProcess(0);
  }
  return false;
}();

class ForeignWindow {
 public:
  ForeignWindow() {
    WCHAR path[MAX_PATH];
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring command = std::wstring(L"\"") + path + L"\" " + kForeignSwitch;
    STARTUPINFOW si{};
    si.cb = sizeof si;
    if (!CreateProcessW(nullptr, &command[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &process_)) return;
    for (int i = 0; i < 100 && !hwnd_; ++i) {
      Sleep(50);
      hwnd_ = FindWindowA(kForeignClass, nullptr);
    }
  }
  ~ForeignWindow() {
    if (hwnd_) PostMessageA(hwnd_, WM_CLOSE, 0, 0);
    if (process_.hProcess) {
      if (WaitForSingleObject(process_.hProcess, 5000) != WAIT_OBJECT_0) TerminateProcess(process_.hProcess, 1);
      CloseHandle(process_.hProcess);
      CloseHandle(process_.hThread);
    }
  }
  HWND hwnd() const { return hwnd_; }

 private:
  PROCESS_INFORMATION process_{};
  HWND hwnd_ = nullptr;
};

class Frames : public ShellTest {
 protected:
  // Runs the loop for a while, so that activation messages and the settling timer arrive.
  void settle() {
    for (int i = 0; i < 10; ++i) events_->Iterate(20);
    flush();
  }
};

TEST_F(Frames, CloseRequestFiresOnceAndLeavesFrameInPlace) {
  IFrame* frame = make_frame(10, 10, 100, 80, KZ_BORDERSTYLE_THIN);
  listen_frame(frame, "F");
  HWND hwnd = hwnd_of(frame);
  post(hwnd, WM_CLOSE, 0, 0);
  ok_sequence(log_, {{"F", "CloseRequest"}});
  EXPECT_TRUE(IsWindow(hwnd));
  Ref<IWindow> root(root_of(frame));
  EXPECT_TRUE(root);
}

// The usual answer to a close request: the application destroys the frame from inside
// the event, while the window procedure is still at work on WM_CLOSE.
TEST_F(Frames, FrameDestroyedFromItsCloseRequest) {
  Ref<IFrame> frame;
  ASSERT_HRESULT_SUCCEEDED(shell_->CreateFrame(10, 10, 100, 80, VARIANT_TRUE, KZ_BORDERSTYLE_THIN, frame.put()));
  HWND hwnd = hwnd_of(frame.get());
  FrameSink* sink = listen_frame(frame.get(), "F");
  sink->on_event = [&](const char*) { EXPECT_HRESULT_SUCCEEDED(shell_->DestroyFrame(frame.get())); };
  post(hwnd, WM_CLOSE, 0, 0);
  ok_sequence(log_, {{"F", "CloseRequest"}});
  EXPECT_FALSE(IsWindow(hwnd));
  Ref<IFrame> current;
  EXPECT_EQ(shell_->GetCurrentFrame(current.put()), S_FALSE);
}

// Moving between two frames of the application tells each frame, and is no switch of
// the application at all; switching to another process's window and back is.
TEST_F(Frames, ActivationBetweenFramesAndAwayAndBack) {
  Ref<ISystem> system;
  ASSERT_HRESULT_SUCCEEDED(host_.create(L"CSystem", system.put()));
  SystemSink system_sink(log_, "system");
  kz::Subscription system_events;
  ASSERT_HRESULT_SUCCEEDED(system_events.advise(system.get(), DIID__ISystemEvents_dispatch, &system_sink));

  IFrame* first = make_frame(10, 10, 100, 80);
  IFrame* second = make_frame(150, 10, 100, 80);
  listen_frame(first, "F1");
  listen_frame(second, "F2");
  SetForegroundWindow(hwnd_of(second));
  settle();
  ok_sequence(log_, {{"F1", "FrameFocusChanged", Args::Check, 0, 0, 0, 0, Presence::Optional},
                     {"F2", "FrameFocusChanged", Args::Check, 1, 0, 0, 0, Presence::Optional},
                     {"system", "AppMaximized"}});
  log_.clear();

  SetForegroundWindow(hwnd_of(first));
  settle();
  ok_sequence(log_, {{"F2", "FrameFocusChanged", Args::Check, 0}, {"F1", "FrameFocusChanged", Args::Check, 1}});
  Ref<IFrame> current;
  shell_->GetCurrentFrame(current.put());
  EXPECT_EQ(current.get(), first);
  log_.clear();

  ForeignWindow foreign;
  ASSERT_NE(foreign.hwnd(), nullptr);
  SetForegroundWindow(foreign.hwnd());
  settle();
  SetForegroundWindow(hwnd_of(first));
  settle();
  EXPECT_EQ(log_.count("AppBackground"), 1u) << log_.describe();
  EXPECT_EQ(log_.count("AppMaximized"), 1u) << log_.describe();
  EXPECT_HRESULT_SUCCEEDED(system_events.end());
}

// A frame destroyed in its own FrameFocusChanged(true) leaves the count of active frames
// right: leaving the application for another process's window still fires AppBackground.
TEST_F(Frames, FrameDestroyedInItsOwnFocusChangeLeavesActivationRight) {
  Ref<ISystem> system;
  ASSERT_HRESULT_SUCCEEDED(host_.create(L"CSystem", system.put()));
  SystemSink system_sink(log_, "system");
  kz::Subscription system_events;
  ASSERT_HRESULT_SUCCEEDED(system_events.advise(system.get(), DIID__ISystemEvents_dispatch, &system_sink));
  IFrame* stays = make_frame(10, 10, 100, 80);
  IFrame* goes = make_frame(150, 10, 100, 80);
  HWND goes_hwnd = hwnd_of(goes);
  SetForegroundWindow(hwnd_of(stays));
  settle();
  FrameSink* sink = listen_frame(goes, "goes");
  sink->on_event = [&](const char* event) {
    if (std::string(event) == "FrameFocusChanged(true)") EXPECT_HRESULT_SUCCEEDED(shell_->DestroyFrame(goes));
  };
  SetForegroundWindow(goes_hwnd);
  settle();
  ASSERT_FALSE(IsWindow(goes_hwnd));
  SetForegroundWindow(hwnd_of(stays));
  settle();
  log_.clear();
  ForeignWindow foreign;
  ASSERT_NE(foreign.hwnd(), nullptr);
  SetForegroundWindow(foreign.hwnd());
  settle();
  EXPECT_EQ(log_.count("AppBackground"), 1u) << log_.describe();
  EXPECT_HRESULT_SUCCEEDED(system_events.end());
}

// A frame destroyed from AppMinimized: the window procedure touches nothing of the frame
// afterwards (no fault while the message runs), and the frame's window is gone.
TEST_F(Frames, FrameDestroyedFromAppMinimized) {
  Ref<ISystem> system;
  ASSERT_HRESULT_SUCCEEDED(host_.create(L"CSystem", system.put()));
  SystemSink system_sink(log_, "system");
  kz::Subscription system_events;
  ASSERT_HRESULT_SUCCEEDED(system_events.advise(system.get(), DIID__ISystemEvents_dispatch, &system_sink));
  IFrame* frame = make_frame(10, 10, 100, 80, KZ_BORDERSTYLE_THIN);
  HWND hwnd = hwnd_of(frame);
  settle();
  system_sink.on_event = [&](const char* event) {
    if (std::string(event) == "AppMinimized") EXPECT_HRESULT_SUCCEEDED(shell_->DestroyFrame(frame));
  };
  log_.clear();
  {
    FaultWatch watch;
    ASSERT_EQ(system->MinimizeApplication(), S_OK);
    settle();
    EXPECT_EQ(watch.faults(), 0) << "an access violation at " << watch.last_address();
  }
  EXPECT_EQ(log_.count("AppMinimized"), 1u) << log_.describe();
  EXPECT_FALSE(IsWindow(hwnd));
  system_sink.on_event = nullptr;
  EXPECT_HRESULT_SUCCEEDED(system_events.end());
}

TEST_F(Frames, MinimizeFiresAppMinimized) {
  Ref<ISystem> system;
  ASSERT_HRESULT_SUCCEEDED(host_.create(L"CSystem", system.put()));
  EXPECT_EQ(system->MaximizeApplication(), E_FAIL);  // no frame yet
  SystemSink system_sink(log_, "system");
  kz::Subscription system_events;
  ASSERT_HRESULT_SUCCEEDED(system_events.advise(system.get(), DIID__ISystemEvents_dispatch, &system_sink));
  make_frame(10, 10, 100, 80, KZ_BORDERSTYLE_THIN);
  settle();
  log_.clear();
  ASSERT_EQ(system->MinimizeApplication(), S_OK);
  settle();
  EXPECT_EQ(log_.count("AppMinimized"), 1u) << log_.describe();
  EXPECT_HRESULT_SUCCEEDED(system_events.end());
}

TEST_F(Frames, DestroyFrameRemovesDesktopWindow) {
  Ref<IFrame> frame;
  ASSERT_HRESULT_SUCCEEDED(shell_->CreateFrame(0, 0, 40, 40, VARIANT_TRUE, KZ_BORDERSTYLE_NONE, frame.put()));
  HWND hwnd = hwnd_of(frame.get());
  ASSERT_TRUE(IsWindow(hwnd));
  ASSERT_HRESULT_SUCCEEDED(shell_->DestroyFrame(frame.get()));
  EXPECT_FALSE(IsWindow(hwnd));
  EXPECT_EQ(shell_->DestroyFrame(frame.get()), E_INVALIDARG);
}

// A frame and a window that the application still holds when the shell goes answer
// without their system window instead of reaching the dead shell.
TEST_F(Frames, FrameAndWindowOutliveTheirShell) {
  Ref<IFrame> frame;
  ASSERT_HRESULT_SUCCEEDED(shell_->CreateFrame(0, 0, 40, 40, VARIANT_TRUE, KZ_BORDERSTYLE_NONE, frame.put()));
  Ref<IWindow> root(root_of(frame.get()));
  Ref<IWindow> child;
  ASSERT_HRESULT_SUCCEEDED(root->CreateChildWindow(0, 0, 10, 10, VARIANT_TRUE, child.put()));
  system_shell_.reset();
  events_.reset();
  shell_.reset();  // the last reference: the shell destroys its frames
  Ref<IShell> shell;
  EXPECT_EQ(frame->get_Shell(shell.put()), E_FAIL);
  EXPECT_EQ(frame->put_visible(VARIANT_TRUE), E_FAIL);
  EXPECT_EQ(frame->Paint(0, 0, 10, 10, nullptr), S_OK);
  EXPECT_EQ(child->Invalidate(), S_OK);
  Ref<IFrame> owner;
  child->get_frame(owner.put());
  EXPECT_FALSE(owner);
}

// Frames that the application keeps open to the end, as a run ends with them: the shell's
// last release destroys them, and what their destruction sends to the frames' windows
// (another frame's activation, a menu bar's going) reaches no part of the going shell.
struct LeftOpen {
  const char* name;
  int frames;
  bool menu;  // the first frame has a menu bar
};

void PrintTo(const LeftOpen& c, std::ostream* out) { *out << c.name; }

class FramesLeftOpen : public Frames, public ::testing::WithParamInterface<LeftOpen> {};

TEST_P(FramesLeftOpen, GoWithTheShellUntouched) {
  const LeftOpen& c = GetParam();
  std::vector<Ref<IFrame>> frames(static_cast<size_t>(c.frames));
  for (size_t i = 0; i < frames.size(); ++i) {
    ASSERT_HRESULT_SUCCEEDED(shell_->CreateFrame(static_cast<short>(10 + 230 * i), 10, 200, 150, VARIANT_TRUE,
                                                 KZ_BORDERSTYLE_THIN, frames[i].put()));
  }
  if (c.menu) {
    Ref<IMenu2> menu;
    ASSERT_HRESULT_SUCCEEDED(frames[0]->get_Menu(menu.put()));
    long file = 0, open = 0;
    ASSERT_HRESULT_SUCCEEDED(menu->CreateMenuItem(0, &file));
    ASSERT_HRESULT_SUCCEEDED(menu->CreateMenuItem(file, &open));
  }
  settle();
  {
    FaultWatch watch;
    system_shell_.reset();
    events_.reset();
    shell_.reset();  // the last reference
    EXPECT_EQ(watch.faults(), 0) << "an access violation at " << watch.last_address();
  }
  for (const Ref<IFrame>& frame : frames) {
    LONG window = -1;
    frame->get_SystemWindow(&window);
    EXPECT_EQ(window, 0) << "the frame outlives its system window";
  }
}

INSTANTIATE_TEST_SUITE_P(Frames, FramesLeftOpen,
                         ::testing::Values(LeftOpen{"OneFrame", 1, false}, LeftOpen{"OneFrameWithAMenu", 1, true},
                                           LeftOpen{"TwoFrames", 2, false}, LeftOpen{"TwoFramesOneMenu", 2, true}),
                         [](const ::testing::TestParamInfo<LeftOpen>& info) { return std::string(info.param.name); });

// The hosted window's setters: an unchanged Enabled is refused with S_FALSE.
TEST_F(Frames, HostedWindowEnabledUnchangedIsRefused) {
  Ref<IWindow> hosted;
  ASSERT_HRESULT_SUCCEEDED(host_.create(L"CHostedWindow", hosted.put()));
  EXPECT_EQ(hosted->put_Enabled(VARIANT_TRUE), S_FALSE);
  EXPECT_EQ(hosted->put_Enabled(VARIANT_FALSE), S_OK);
  VARIANT_BOOL enabled = VARIANT_TRUE;
  hosted->get_Enabled(&enabled);
  EXPECT_EQ(enabled, VARIANT_FALSE);
}

// Operations that need classes not built yet fail plainly; those whose classes exist
// forward to them.
TEST_F(Frames, ForwardingOperations) {
  Ref<IDispatch> out;
  Ref<IImage> image;
  BSTR name = SysAllocString(L"kz_no_such_file.bmp");
  EXPECT_EQ(shell_->LoadImage(name, image.put()), E_FAIL);  // the file manager cannot open it
  SysFreeString(name);
  Ref<IFontManager> fonts;
  ASSERT_HRESULT_SUCCEEDED(shell_->get_FontManager(fonts.put()));
  EXPECT_TRUE(fonts);
  Ref<ITimer> timer;
  EXPECT_HRESULT_SUCCEEDED(shell_->CreateTimer(timer.put()));
  EXPECT_TRUE(timer);
  EXPECT_FALSE(image);
  ASSERT_HRESULT_SUCCEEDED(shell_->CreateImage(8, 4, 24, VARIANT_FALSE, 0, 0, 0, image.put()));
  out.reset();
  ASSERT_HRESULT_SUCCEEDED(image->QueryInterface(IID_IDispatch, out.put_void()));
  ASSERT_TRUE(out);
  VARIANT width;
  VariantInit(&width);
  ASSERT_HRESULT_SUCCEEDED(call_by_name(out.get(), L"Width", DISPATCH_PROPERTYGET, nullptr, 0, &width));
  EXPECT_EQ(width.iVal, 8);
  LONG rgb = -1;
  ASSERT_HRESULT_SUCCEEDED(shell_->TranslateColor(0x00123456, &rgb));
  EXPECT_EQ(rgb, 0x00123456);
  EXPECT_EQ(shell_->TranslateColor(static_cast<LONG>(0xFF000000u), &rgb), E_FAIL);  // no group 127
}

}  // namespace
}  // namespace kztest
