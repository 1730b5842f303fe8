#pragma once
// Pointer and key input for the shell's current frame, posted to its system window as
// the messages the system itself would post, so that the shell's loop, message filters,
// key translation and the frame's window procedure all run as for real input.
//
// Input arrives in the order the script gave it. The characters that key translation
// makes from a key press are posted behind whatever is queued already, so each message
// waits until the one before it has been taken from the queue (and translated): a marker
// posted behind it tells, seen by a hook on the thread's message retrieval.
#include <windows.h>
#include <deque>
#include <string>

#include "host/kzrun/object_catalog.h"

namespace kzrun {

enum class PointerAction { down, move, up };
enum class KeyAction { down, up };

class FrameInput {
 public:
  explicit FrameInput(ObjectCatalog& catalog) : catalog_(catalog) {}
  ~FrameInput();
  FrameInput(const FrameInput&) = delete;
  FrameInput& operator=(const FrameInput&) = delete;

  // Each returns S_OK once posted or queued behind earlier input; otherwise the failure,
  // and *why says what went wrong.
  HRESULT pointer(PointerAction action, long x, long y, std::wstring* why);
  HRESULT key(KeyAction action, long keyCode, std::wstring* why);
  // One WM_CHAR per UTF-16 unit of text.
  HRESULT characters(const std::wstring& text, std::wstring* why);

 private:
  struct Message {
    HWND window;
    UINT message;
    WPARAM wparam;
    LPARAM lparam;
  };

  // The current frame's system window, or null with *why filled.
  HWND frame_window(std::wstring* why);
  // Posts message now when none of ours is still queued, else after those.
  HRESULT send(const Message& message);
  HRESULT post(const Message& message);
  // The marker of the message last posted was taken from the queue: the next may follow.
  void post_next();
  static LRESULT CALLBACK on_get_message(int code, WPARAM removal, LPARAM message);

  ObjectCatalog& catalog_;
  bool button_down_ = false;  // between a pointer down and up, moves carry MK_LBUTTON
  bool alt_down_ = false;     // between Alt's down and up, keys are system keys
  std::deque<Message> waiting_;
  HWND queued_to_ = nullptr;  // the window whose queue holds our last message and its marker
  HHOOK hook_ = nullptr;
};

}  // namespace kzrun
