#pragma once
// A shell of a fresh module per test, frames with real desktop windows, and input
// posted to them as Win32 messages and taken through the shell's own loop.
#include <windows.h>
#include <memory>
#include <vector>

#include "tests/shell/sinks.h"
#include "tests/test_host.h"

namespace kztest {

class ShellTest : public ModuleTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  // A visible frame without border at (x, y); its root window covers the client area.
  IFrame* make_frame(short x, short y, short w, short h, BorderStyleConstants border = KZ_BORDERSTYLE_NONE);
  static HWND hwnd_of(IFrame* frame);
  static IWindow* root_of(IFrame* frame);                                                    // with a reference
  IWindow* child(IWindow* parent, short x, short y, short w, short h, bool visible = true);  // held by the test
  WindowSink* listen(IWindow* window, const char* name);  // a plain listener, owned by the test
  FrameSink* listen_frame(IFrame* frame, const char* name);

  // Posts a message and runs the loop until the queue is empty.
  void post(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
  void click(HWND hwnd, short x, short y);  // pen down and up
  void flush() { events_->Flush(); }

  // Declared first so that they outlive every window and frame that holds them.
  EventLog log_;
  std::vector<std::unique_ptr<WindowSink>> window_sinks_;
  std::vector<std::unique_ptr<FrameSink>> frame_sinks_;
  Ref<IShell2> shell_;
  Ref<IEventManager2> events_;
  Ref<ISystemShell2> system_shell_;

 private:
  std::vector<IFrame*> frames_;
  std::vector<IWindow*> windows_;
};

// A shell test on one frame, made before each test at a place of the fixture's: its desktop
// window and its root window are at hand.
class OneFrameTest : public ShellTest {
 protected:
  struct Place {
    short x, y, w, h;
    BorderStyleConstants border = KZ_BORDERSTYLE_NONE;
  };
  explicit OneFrameTest(Place place) : place_(place) {}
  void SetUp() override;

  IFrame* frame_ = nullptr;
  HWND hwnd_ = nullptr;
  Ref<IWindow> root_;

 private:
  Place place_;
};

}  // namespace kztest
