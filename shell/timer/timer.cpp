/*
 * A timer keeps no clock of its own: starting, stopping and changing the period all act on its
 * entry in the manager's schedule. When the entry falls due, the manager finds the timer through
 * it and calls fire, which passes Trigger to the listeners.
 */
#include "shell/timer/timer.h"

#include "module/automation.h"
#include "shell/timer/timer_manager.h"

namespace kz {

CTimer::CTimer(Module* module, CTimerManager* manager)
    : ObjectBase(module),
      manager_(Ref<CTimerManager>::share(manager)),
      point_(static_cast<IConnectionPointContainer*>(this), IID_ITimerEvents, DIID__ITimerEvents_dispatch) {
  // CTimer::of reads this pointer to get from a schedule entry back to its timer.
  entry_.timer = this;
  publish({&point_});
  manager_->timer_made();
}

// Runs while entry_ and manager_ are still alive, so the schedule lets go of the entry before its
// memory goes.
CTimer::~CTimer() { manager_->timer_gone(entry_); }

// The caller must hold a reference throughout, as CTimerManager::fire does, since a listener may
// release the last other one.
void CTimer::fire() { point_.sinks().fire(KZ_EVENT(ITimerEvents, Trigger), automation()); }

STDMETHODIMP CTimer::get_Period(long* value) {
  if (!value) return E_POINTER;
  *value = entry_.period;
  return S_OK;
}

STDMETHODIMP CTimer::put_Period(long value) {
  // A restart runs a tick, whose listeners may drop the caller's last reference.
  Ref<ITimerInternal> keep = Ref<ITimerInternal>::share(this);
  manager_->schedule().set_period(entry_, static_cast<int32_t>(value));
  return S_OK;
}

STDMETHODIMP CTimer::Start() {
  Ref<ITimerInternal> keep = Ref<ITimerInternal>::share(this);
  manager_->schedule().start(entry_);
  return S_OK;
}

STDMETHODIMP CTimer::Stop() {
  manager_->schedule().stop(entry_);
  return S_OK;
}

STDMETHODIMP CTimer::get_Running(uint8_t* running) {
  if (!running) return E_POINTER;
  *running = TimerSchedule::running(entry_) ? 0xFF : 0;
  return S_OK;
}

STDMETHODIMP CTimer::get_Running(VARIANT_BOOL* value) {
  if (!value) return E_POINTER;
  uint8_t running = 0;
  get_Running(&running);
  *value = to_bool(running);
  return S_OK;
}

STDMETHODIMP CTimer::AdviseListener(ITimerEvents* listener, DWORD* cookie) {
  // Cleared first, so a null listener leaves the caller with cookie 0.
  if (cookie) *cookie = 0;
  if (!listener) return E_POINTER;
  return point_.sinks().advise(listener, cookie);
}

STDMETHODIMP CTimer::UnadviseListener(DWORD cookie) { return point_.sinks().unadvise(cookie); }

}  // namespace kz
