#include "tests/shell/shell_fixture.h"

namespace kztest {

void ShellTest::SetUp() {
  ModuleTest::SetUp();
  ASSERT_HRESULT_SUCCEEDED(host_.create(L"CShell", shell_.put()));
  ASSERT_HRESULT_SUCCEEDED(shell_->QueryInterface(IID_IEventManager2, events_.put_void()));
  ASSERT_HRESULT_SUCCEEDED(shell_->QueryInterface(IID_ISystemShell2, system_shell_.put_void()));
}

void ShellTest::TearDown() {
  for (IWindow* w : windows_) w->Release();
  windows_.clear();
  for (IFrame* f : frames_) {
    shell_->DestroyFrame(f);
    f->Release();
  }
  frames_.clear();
  // TearDown also runs when SetUp stopped at a failed ASSERT, and events_ may still be empty then.
  if (events_) events_->Flush();
}

void OneFrameTest::SetUp() {
  ShellTest::SetUp();
  if (HasFatalFailure()) return;
  frame_ = make_frame(place_.x, place_.y, place_.w, place_.h, place_.border);
  ASSERT_NE(frame_, nullptr);
  hwnd_ = hwnd_of(frame_);
  *root_.put() = root_of(frame_);
}

IFrame* ShellTest::make_frame(short x, short y, short w, short h, BorderStyleConstants border) {
  IFrame* frame = nullptr;
  EXPECT_HRESULT_SUCCEEDED(shell_->CreateFrame(x, y, w, h, VARIANT_TRUE, border, &frame));
  if (frame) frames_.push_back(frame);
  flush();
  return frame;
}

HWND ShellTest::hwnd_of(IFrame* frame) {
  LONG window = 0;
  frame->get_SystemWindow(&window);
  // Window handles have 32 significant bits, so widening the LONG through INT_PTR gives the same
  // handle in a 64-bit process.
  return reinterpret_cast<HWND>(static_cast<INT_PTR>(window));
}

IWindow* ShellTest::root_of(IFrame* frame) {
  IWindow* root = nullptr;
  frame->get_window(&root);
  return root;
}

IWindow* ShellTest::child(IWindow* parent, short x, short y, short w, short h, bool visible) {
  IWindow* window = nullptr;
  EXPECT_HRESULT_SUCCEEDED(parent->CreateChildWindow(x, y, w, h, visible ? VARIANT_TRUE : VARIANT_FALSE, &window));
  if (window) windows_.push_back(window);
  return window;
}

WindowSink* ShellTest::listen(IWindow* window, const char* name) {
  // Each sink has its own allocation, so pointers handed out earlier stay valid when the vector
  // grows.
  window_sinks_.push_back(std::make_unique<WindowSink>(log_, name));
  DWORD cookie = 0;
  EXPECT_HRESULT_SUCCEEDED(advise(window, DIID__IWindowEvents_dispatch, window_sinks_.back().get(), &cookie));
  EXPECT_NE(cookie, 0u);
  return window_sinks_.back().get();
}

FrameSink* ShellTest::listen_frame(IFrame* frame, const char* name) {
  frame_sinks_.push_back(std::make_unique<FrameSink>(log_, name));
  DWORD cookie = 0;
  EXPECT_HRESULT_SUCCEEDED(advise(frame, DIID__IFrameEvents_dispatch, frame_sinks_.back().get(), &cookie));
  return frame_sinks_.back().get();
}

void ShellTest::post(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  ASSERT_TRUE(PostMessageA(hwnd, message, wParam, lParam));
  flush();
}

void ShellTest::click(HWND hwnd, short x, short y) {
  post(hwnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
  post(hwnd, WM_LBUTTONUP, 0, MAKELPARAM(x, y));
}

}  // namespace kztest
