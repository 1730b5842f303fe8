#pragma once
// A hidden message-only window of the thread that made an object: worker threads post to
// it, and the object's events run on its own thread through that thread's message loop.
#include <windows.h>

#include "module/unique.h"

namespace kz {

class OwnerWindow {
 public:
  // Called on the owning thread for each message posted with post().
  using Handler = void (*)(void* context, UINT message, WPARAM wparam, LPARAM lparam);
  static constexpr UINT kFirstMessage = WM_APP + 0x190;

  OwnerWindow(Handler handler, void* context);
  ~OwnerWindow();
  OwnerWindow(const OwnerWindow&) = delete;
  OwnerWindow& operator=(const OwnerWindow&) = delete;

  bool valid() const { return static_cast<bool>(window_); }
  // From any thread; message is kFirstMessage or above.
  bool post(UINT message, WPARAM wparam, LPARAM lparam) const;
  // Runs the messages already posted to this window, without waiting for the loop.
  void deliver_pending();

 private:
  static LRESULT CALLBACK procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam);

  Handler handler_;
  void* context_;
  UniqueWindow window_;
  WNDPROC original_ = nullptr;
};

// Waits until done() answers true, running the thread's messages meanwhile (so that the
// events of this thread's objects arrive); a WM_QUIT ends the wait and is posted again.
template <class Done>
void pump_until(Done done) {
  while (!done()) {
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
      if (message.message == WM_QUIT) {
        PostQuitMessage(static_cast<int>(message.wParam));
        return;
      }
      TranslateMessage(&message);
      DispatchMessageW(&message);
    }
  }
}

}  // namespace kz
