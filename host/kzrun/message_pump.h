#pragma once
// Waits while dispatching the thread's messages, so that timers and windows keep
// working while a script sleeps.
#include <windows.h>
#include <functional>

namespace kzrun {

// Returns true when the time ran out, false when stop() became true or WM_QUIT came
// (which stays posted for the thread's own loop).
bool pump_messages_for(DWORD milliseconds, const std::function<bool()>& stop);

}  // namespace kzrun
