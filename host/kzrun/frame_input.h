#pragma once
// Pointer and key input for the shell's current frame, posted to its system window as
// the messages the system itself would post, so that the shell's loop, message filters,
// key translation and the frame's window procedure all run as for real input.
#include <windows.h>
#include <string>

#include "host/kzrun/object_catalog.h"

namespace kzrun {

enum class PointerAction { down, move, up };
enum class KeyAction { down, up };

class FrameInput {
 public:
  explicit FrameInput(ObjectCatalog& catalog) : catalog_(catalog) {}

  // Each returns S_OK once posted; otherwise the failure, and *why says what went wrong.
  HRESULT pointer(PointerAction action, long x, long y, std::wstring* why);
  HRESULT key(KeyAction action, long keyCode, std::wstring* why);
  // One WM_CHAR per UTF-16 unit of text.
  HRESULT characters(const std::wstring& text, std::wstring* why);

 private:
  // The current frame's system window, or null with *why filled.
  HWND frame_window(std::wstring* why);

  ObjectCatalog& catalog_;
  bool button_down_ = false;  // between a pointer down and up, moves carry MK_LBUTTON
  bool alt_down_ = false;     // between Alt's down and up, keys are system keys
};

}  // namespace kzrun
