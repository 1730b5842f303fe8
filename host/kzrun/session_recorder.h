#pragma once
// kzrun --record SESSION.vbs: the pointer and key input the system delivers to the current
// frame (a user at a real display, or a tool that drives it) is written as it arrives, one
// Host call a line with the waits between, so that --replay can give the same input again.
// Only the input itself is seen: what a script posts through Host is not recorded.
#include <windows.h>
#include <string>

#include "host/kzrun/object_catalog.h"
#include "host/kzrun/session_file.h"
#include "module/unique.h"

namespace kzrun {

class SessionRecorder {
 public:
  explicit SessionRecorder(ObjectCatalog& catalog) : catalog_(catalog) {}
  ~SessionRecorder();
  SessionRecorder(const SessionRecorder&) = delete;
  SessionRecorder& operator=(const SessionRecorder&) = delete;

  // Creates the file and starts listening on this thread. Empty, or why it cannot.
  std::wstring start(const std::wstring& path, const std::wstring& script);
  // Stops listening; the file holds everything recorded so far.
  void stop();

 private:
  static LRESULT CALLBACK on_mouse(int code, WPARAM message, LPARAM details);
  static LRESULT CALLBACK on_key(int code, WPARAM key, LPARAM flags);
  void pointer(UINT message, POINT screen, HWND window);
  void key(long key, bool up);
  // The current frame's system window, null when there is none.
  HWND frame_window();
  void write(const SessionStep& step);

  static SessionRecorder* active_;  // the hooks' callbacks find their recorder here
  ObjectCatalog& catalog_;
  kz::UniqueFileHandle file_;
  HHOOK mouse_hook_ = nullptr;
  HHOOK key_hook_ = nullptr;
  DWORD last_ = 0;  // the tick of the last step written, or of the start
  bool button_down_ = false;
};

}  // namespace kzrun
