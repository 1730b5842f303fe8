#include "host/kzrun/run_deadline.h"

#include <string>

#include "host/kzrun/console_output.h"
#include "host/kzrun/frame_capture.h"
#include "host/kzrun/run_verdict.h"

namespace kzrun {

namespace {

BOOL CALLBACK first_shown(HWND window, LPARAM found) {
  if (!IsWindowVisible(window) || GetWindow(window, GW_OWNER)) return TRUE;
  *reinterpret_cast<HWND*>(found) = window;
  return FALSE;
}

// The window of thread that was active last (the current frame, or a dialog open over
// it); else its first shown top-level window.
HWND active_window_of(DWORD thread) {
  GUITHREADINFO info{};
  info.cbSize = sizeof info;
  if (GetGUIThreadInfo(thread, &info) && info.hwndActive) return info.hwndActive;
  HWND found = nullptr;
  EnumThreadWindows(thread, first_shown, reinterpret_cast<LPARAM>(&found));
  return found;
}

}  // namespace

RunDeadline::RunDeadline(const ScriptCommand& command) : command_(command), main_thread_(GetCurrentThreadId()) {
  if (command_.timeout_seconds() == 0) return;
  ended_ = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  if (ended_) thread_ = CreateThread(nullptr, 0, &RunDeadline::watch, this, 0, nullptr);
}

RunDeadline::~RunDeadline() {
  if (thread_) {
    SetEvent(ended_);
    WaitForSingleObject(thread_, INFINITE);
    CloseHandle(thread_);
  }
  if (ended_) CloseHandle(ended_);
}

bool RunDeadline::claim() { return InterlockedCompareExchange(&claimed_, 1, 0) == 0; }

void RunDeadline::end_run() {
  if (!thread_) return;
  if (!claim()) Sleep(INFINITE);
  SetEvent(ended_);
}

DWORD WINAPI RunDeadline::watch(void* self) {
  auto* deadline = static_cast<RunDeadline*>(self);
  DWORD milliseconds = deadline->command_.timeout_seconds() * 1000;
  if (WaitForSingleObject(deadline->ended_, milliseconds) == WAIT_TIMEOUT && deadline->claim()) deadline->stop();
  return 0;
}

void RunDeadline::stop() {
  std::wstring line = L"kzrun: " + command_.full_path() + L" did not finish within " +
                      std::to_wstring(command_.timeout_seconds()) + L"s: stopped";
  const std::wstring& picture = command_.capture_path();
  if (!picture.empty()) {
    // The module is the main thread's, and busy: the picture is read from the screen
    // as it is, without running the shell's events first.
    HWND window = active_window_of(main_thread_);
    std::wstring problem = window ? capture_window(window, picture) : L"the script shows no window";
    line += problem.empty() ? L"; the picture of that moment is in " + picture : L"; no picture: " + problem;
  }
  write_error_line(line);
  report_verdict(kTimedOutExitCode);
  TerminateProcess(GetCurrentProcess(), kTimedOutExitCode);
}

}  // namespace kzrun
