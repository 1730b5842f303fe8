#pragma once
// kzrun --replay SESSION.vbs: the session's input is posted to the current frame while the
// application's own loop runs, from a thread timer: one input a turn, each once the loop has
// handled what was posted before it, and the session's waits between them.
#include <windows.h>
#include <string>
#include <vector>

#include "host/kzrun/frame_input.h"
#include "host/kzrun/session_file.h"

namespace kzrun {

class SessionPlayer {
 public:
  explicit SessionPlayer(ObjectCatalog& catalog) : input_(catalog) {}
  ~SessionPlayer();
  SessionPlayer(const SessionPlayer&) = delete;
  SessionPlayer& operator=(const SessionPlayer&) = delete;

  // Reads the session and sets its first turn. Empty, or why it cannot.
  std::wstring start(const std::wstring& path);
  // Ends the playing; empty when the session was played, otherwise what was not. Keys and
  // the button released after the application ended are no loss.
  std::wstring stop();

 private:
  static void CALLBACK on_timer(HWND, UINT, UINT_PTR, DWORD);
  // Posts the next input, or sets the timer for the wait before it.
  void play();
  void schedule(DWORD milliseconds);
  // Shift and Ctrl as the system keeps them, so that the loop's key translation sees them.
  static void hold_modifier(long key, bool down);

  static SessionPlayer* active_;  // the timer's callback finds its player here
  FrameInput input_;
  std::wstring path_;
  std::vector<SessionStep> steps_;
  size_t next_ = 0;
  UINT_PTR timer_ = 0;
  bool posted_ = false;         // until the first input is posted, a step may wait for a frame
  DWORD waited_for_frame_ = 0;  // milliseconds spent waiting for it
  std::wstring failure_;
};

}  // namespace kzrun
