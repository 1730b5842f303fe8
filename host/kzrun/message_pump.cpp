/*
 * Alternates between emptying the message queue and sleeping until input or the deadline, testing
 * stop before each message and after each round.
 */
#include "host/kzrun/message_pump.h"

namespace kzrun {

namespace {

// Dispatches what is queued; false on WM_QUIT.
bool dispatch_queued(const std::function<bool()>& stop) {
  MSG msg;
  while (!stop() && PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    if (msg.message == WM_QUIT) {
      // PeekMessageW has removed the quit message, so it is posted again with its code.
      PostQuitMessage(static_cast<int>(msg.wParam));
      return false;
    }
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  return true;
}

}  // namespace

bool pump_messages_for(DWORD milliseconds, const std::function<bool()>& stop) {
  const ULONGLONG deadline = GetTickCount64() + milliseconds;
  for (;;) {
    if (!dispatch_queued(stop) || stop()) return false;
    ULONGLONG now = GetTickCount64();
    if (now >= deadline) return true;
    // MWMO_INPUTAVAILABLE also wakes the wait for input that was seen earlier but is still queued.
    MsgWaitForMultipleObjectsEx(0, nullptr, static_cast<DWORD>(deadline - now), QS_ALLINPUT, MWMO_INPUTAVAILABLE);
  }
}

}  // namespace kzrun
