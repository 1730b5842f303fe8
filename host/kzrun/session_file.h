#pragma once
// A session of input as kzrun --record writes it and --replay plays it: one Host input
// call or WScript.Sleep a line, so that the file reads as the script that would give the
// same input, and can be written or mended by hand.
#include <string>
#include <vector>

namespace kzrun {

struct SessionStep {
  enum class Kind { wait, pointer_down, pointer_move, pointer_up, key_down, key_up, press_key, type_text };
  Kind kind;
  long first = 0;   // milliseconds, x or the key code
  long second = 0;  // y
  std::wstring text;
  int line = 0;  // in the file, from 1
};

// "Host.PointerDown 40, 54", "WScript.Sleep 120", "Host.TypeText ""a"" b" as VBScript writes it.
std::wstring session_line(const SessionStep& step);

// The steps of a session's text: blank lines and comments are skipped. Empty, or why
// a line cannot be played ("line 3: ...").
std::wstring read_session(const std::wstring& text, std::vector<SessionStep>* steps);

}  // namespace kzrun
