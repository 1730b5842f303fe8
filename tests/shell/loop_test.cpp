// The event loop's rules: the shortcut when nothing can produce an event,
// timeouts, WM_QUIT, nested loops and Terminate, and the shared window class.
#include <cstdio>

#include "tests/shell/shell_fixture.h"

namespace kztest {
namespace {

constexpr HRESULT kLoopTerminated = 0x00040064;

using Loop = ShellTest;

// Without the shortcut, Iterate(-1) would wait for ever and the program's time limit fails it.
TEST_F(Loop, IterateWithNothingThatCanProduceEventsReturnsAtOnce) {
  EXPECT_EQ(events_->Iterate(0), S_FALSE);
  EXPECT_EQ(events_->Iterate(-1), S_FALSE);
}

// Other programs on the same display (tests run side by side) may send the frame
// activation messages at any time; the rule is checked on a turn that saw no input.
TEST_F(Loop, IterateWithEmptyQueueTimesOut) {
  make_frame(0, 0, 50, 50);
  bool checked = false;
  for (int attempt = 0; attempt < 10 && !checked; ++attempt) {
    for (int i = 0; i < 100 && events_->Iterate(100) == S_OK; ++i) {}
    if (events_->Iterate(0) != S_FALSE) continue;
    HRESULT hr = events_->Iterate(50);
    if (hr == S_OK) continue;  // a message came after all
    EXPECT_EQ(hr, S_FALSE);
    checked = true;
  }
  EXPECT_TRUE(checked) << "the queue never stayed empty";
}

// Input already in the queue is dispatched by the next Iterate, even when an earlier look
// at the queue saw it: a timed Iterate must not wait while input is waiting.
TEST_F(Loop, TimedIterateDispatchesInputAlreadyQueued) {
  IFrame* frame = make_frame(0, 0, 80, 60);
  HWND hwnd = hwnd_of(frame);
  Ref<IWindow> root(root_of(frame));
  listen(root.get(), "root");
  for (int i = 0; i < 100 && events_->Iterate(20) == S_OK; ++i) {}
  log_.clear();
  const short points[] = {5, 6, 7};
  for (short x : points) ASSERT_TRUE(PostMessageA(hwnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, 9)));
  MSG seen;
  PeekMessageA(&seen, nullptr, 0, 0, PM_NOREMOVE);  // as SetWindowVisible does
  int timeouts = 0;
  for (int turn = 0; turn < 10 && log_.count("PointerDown") < 3; ++turn) {
    if (events_->Iterate(50) == S_FALSE) ++timeouts;
  }
  EXPECT_EQ(timeouts, 0) << log_.describe();
  ok_sequence(log_, {{"root", "PointerDown", Args::Check, 5, 9, -1},
                     {"root", "PointerDown", Args::Check, 6, 9, -1},
                     {"root", "PointerDown", Args::Check, 7, 9, -1}});
}

TEST_F(Loop, TerminatedWithoutLoopIsFalse) {
  VARIANT_BOOL terminated = VARIANT_TRUE;
  EXPECT_EQ(events_->Terminated(&terminated), S_FALSE);
  EXPECT_EQ(terminated, VARIANT_FALSE);
  EXPECT_EQ(events_->Terminate(), S_OK);  // no loop: nothing happens
}

TEST_F(Loop, QuitMessageEndsLoop) {
  make_frame(0, 0, 50, 50);
  PostQuitMessage(0);
  EXPECT_EQ(events_->Loop(), kLoopTerminated);
}

// Terminate inside a nested Loop ends only the inner one; the outer goes on until
// WM_QUIT. The loops are entered and ended from pointer events of two windows.
TEST_F(Loop, TerminateInNestedLoopEndsOnlyInnerLoop) {
  IFrame* frame = make_frame(0, 0, 200, 100);
  HWND hwnd = hwnd_of(frame);
  Ref<IWindow> root(root_of(frame));
  IWindow* a = child(root.get(), 0, 0, 50, 50);
  IWindow* b = child(root.get(), 100, 0, 50, 50);
  WindowSink* sa = listen(a, "A");
  WindowSink* sb = listen(b, "B");
  sa->on_event = [&](const char* event) {
    if (std::string(event) != "PointerDown") return;
    HRESULT inner = events_->Loop();
    VARIANT_BOOL terminated = VARIANT_TRUE;
    events_->Terminated(&terminated);
    log_.add("test", "InnerLoopEnded", inner, terminated);
  };
  sb->on_event = [&](const char* event) {
    if (std::string(event) != "PointerDown") return;
    events_->Terminate();
    VARIANT_BOOL terminated = VARIANT_FALSE;
    events_->Terminated(&terminated);
    log_.add("test", "Terminated", terminated);
  };
  PostMessageA(hwnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(10, 10));
  PostMessageA(hwnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(110, 10));
  PostQuitMessage(0);
  EXPECT_EQ(events_->Loop(), kLoopTerminated);
  ok_sequence(log_, {
                        {"A", "PointerDown"},
                        {"B", "PointerDown"},
                        {"test", "Terminated", Args::Check, VARIANT_TRUE},
                        {"test", "InnerLoopEnded", Args::Check, kLoopTerminated, VARIANT_FALSE},
                    });
}

TEST_F(Loop, EnqueKeyPostsCharacterToCurrentFrame) {
  EXPECT_EQ(events_->EnqueKey('q'), S_FALSE);  // no frame yet
  IFrame* frame = make_frame(0, 0, 100, 100);
  Ref<IWindow> root(root_of(frame));
  IWindow* a = child(root.get(), 0, 0, 50, 50);
  listen(a, "A");
  ASSERT_HRESULT_SUCCEEDED(a->GrabFocus());
  log_.clear();
  ASSERT_EQ(events_->EnqueKey('q'), S_OK);
  flush();
  ok_sequence(log_, {{"A", "KeyPress", Args::Check, 'q', 0}});
}

// A script sees the shell only through its default IDispatch, which also answers the
// members of the event manager and the system shell.
TEST_F(Loop, DefaultDispatchAnswersEventManagerMembers) {
  make_frame(0, 0, 50, 50);
  struct Row {
    const WCHAR* name;
    HRESULT expected;
  } rows[] = {{L"Iterate", S_OK}, {L"FlushInvalidList", S_OK}, {L"GetTimeMS", S_OK}};
  for (const Row& row : rows) {
    DISPID id = 0;
    LPOLESTR names[] = {const_cast<LPOLESTR>(row.name)};
    ASSERT_HRESULT_SUCCEEDED(shell_->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &id)) << row.name;
    VARIANT arg;
    arg.vt = VT_I4;
    arg.lVal = 0;
    VARIANT result;
    VariantInit(&result);
    DISPPARAMS params{&arg, nullptr, std::wstring(row.name) == L"Iterate" ? 1u : 0u, 0};
    EXPECT_EQ(shell_->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &params, &result, nullptr, nullptr),
              row.expected)
        << row.name;
    VariantClear(&result);
  }
  DISPID id = 0;
  LPOLESTR unknown[] = {const_cast<LPOLESTR>(L"NoSuchMember")};
  EXPECT_EQ(shell_->GetIDsOfNames(IID_NULL, unknown, 1, LOCALE_USER_DEFAULT, &id), DISP_E_UNKNOWNNAME);
}

// A class name published by another component of the process under
// "%08X_KZ_WINDOWCLASS" is the class of every frame.
TEST_F(ModuleTest, FramesUsePublishedWindowClassName) {
  static const char kName[] = "KZTestPublishedClass";
  char block_name[32];
  std::snprintf(block_name, sizeof block_name, "%08X_KZ_WINDOWCLASS", static_cast<unsigned>(GetCurrentProcessId()));
  HANDLE block = CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 4, block_name);
  ASSERT_NE(block, nullptr);
  auto* view = static_cast<DWORD*>(MapViewOfFile(block, FILE_MAP_WRITE, 0, 0, 4));
  ASSERT_NE(view, nullptr);
  *view = static_cast<DWORD>(reinterpret_cast<UINT_PTR>(kName));
  {
    Ref<IShell2> shell;
    ASSERT_HRESULT_SUCCEEDED(host_.create(L"CShell", shell.put()));
    Ref<IFrame> frame;
    ASSERT_HRESULT_SUCCEEDED(shell->CreateFrame(0, 0, 20, 20, VARIANT_FALSE, KZ_BORDERSTYLE_NONE, frame.put()));
    LONG window = 0;
    frame->get_SystemWindow(&window);
    char name[64] = {};
    GetClassNameA(reinterpret_cast<HWND>(static_cast<INT_PTR>(window)), name, sizeof name);
    EXPECT_STREQ(name, kName);
    shell->DestroyFrame(frame.get());
  }
  *view = 0;
  UnmapViewOfFile(view);
  CloseHandle(block);
}

}  // namespace
}  // namespace kztest
