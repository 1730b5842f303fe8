#pragma once
// A periodic timer of the module's timer manager that calls one function on every
// tick, for the socket and serial managers' polls. The timer holds only a small relay,
// not the owner, so the owner's life is not tied to the timer's.
#include <windows.h>

#include "module/module.h"
#include "module/ref.h"
#include "module/subscription.h"
#include "shell/timer/timer_internal.h"

namespace kz {

class PollTimer {
 public:
  using Poll = void (*)(void* context);
  PollTimer();
  ~PollTimer();
  PollTimer(const PollTimer&) = delete;
  PollTimer& operator=(const PollTimer&) = delete;

  // Starts a timer of period ms that calls poll(context) while the event loop runs.
  HRESULT start(Module* module, long period, Poll poll, void* context);
  void stop();

 private:
  class Relay;
  Ref<ITimerInternal> timer_;
  Ref<Relay> relay_;
  Subscription trigger_;
};

}  // namespace kz
