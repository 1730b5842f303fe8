#pragma once
// kzrun --timeout SECONDS: a run that has not ended by then is stopped from a thread of
// its own, whatever the script is doing (a busy loop, a loop nothing ends, a modal
// dialog), after the picture of the window active at that moment when --capture asks for
// one. The main thread's end of the run and the stop exclude each other.
#include <windows.h>

#include "host/kzrun/script_command.h"

namespace kzrun {

// The exit code of a run stopped by its time-out, as the timeout command gives.
constexpr int kTimedOutExitCode = 124;

class RunDeadline {
 public:
  // Starts watching when the command has a time-out.
  explicit RunDeadline(const ScriptCommand& command);
  ~RunDeadline();
  RunDeadline(const RunDeadline&) = delete;
  RunDeadline& operator=(const RunDeadline&) = delete;

  // Called on the main thread once the script's body is over, before the run's own
  // picture: the deadline passes no more. When the stop came first, it never returns
  // (the process is being ended).
  void end_run();

 private:
  static DWORD WINAPI watch(void* self);
  // Claims the end of the run for the caller; false when the other side claimed it.
  bool claim();
  void stop();

  const ScriptCommand& command_;
  DWORD main_thread_;
  HANDLE ended_ = nullptr;
  HANDLE thread_ = nullptr;
  volatile LONG claimed_ = 0;
};

}  // namespace kzrun
