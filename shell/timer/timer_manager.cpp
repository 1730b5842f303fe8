#include "shell/timer/timer_manager.h"

#include <algorithm>
#include <vector>

#include "module/automation.h"
#include "shell/timer/timer.h"

namespace kz {

namespace {

// The live managers, one per module object, that the thread timer callback may reach.
std::vector<CTimerManager*>& live_managers() {
  static std::vector<CTimerManager*> managers;
  return managers;
}

}  // namespace

CTimerManager::CTimerManager(Module* module) : ObjectBase(module) { live_managers().push_back(this); }

CTimerManager::~CTimerManager() {
  disarm();
  auto& managers = live_managers();
  managers.erase(std::remove(managers.begin(), managers.end(), this), managers.end());
}

void CTimerManager::timer_gone(ScheduleEntry& entry) {
  schedule_.stop(entry);
  --timer_count_;
}

void CALLBACK CTimerManager::on_system_timer(HWND, UINT, UINT_PTR id, DWORD) {
  for (CTimerManager* manager : live_managers()) {
    if (manager->system_timer_ == id) {
      manager->next_expiry_ += manager->interval_;  // a thread timer goes off again one interval on
      manager->tick();
      return;
    }
  }
}

void CTimerManager::tick() {
  // A listener may release the last reference to the manager; it goes when the tick is over.
  Ref<ITimerManagerInternal> keep = Ref<ITimerManagerInternal>::share(this);
  schedule_.tick();
}

uint32_t CTimerManager::now() { return module()->host()->Milliseconds(); }

void CTimerManager::arm(int32_t delay) {
  const uint32_t due = schedule_.last_tick() + static_cast<uint32_t>(delay);
  // A thread timer already set to go off at that moment is left as it is: set again, it
  // would count from now, and a period no longer than the shortest interval Win32 allows
  // would then lose each delivery's lateness for good.
  if (system_timer_ && due == next_expiry_) return;
  if (system_timer_) KillTimer(nullptr, system_timer_);
  system_timer_ = SetTimer(nullptr, 0, static_cast<UINT>(delay), on_system_timer);
  interval_ = std::max<uint32_t>(static_cast<uint32_t>(delay), USER_TIMER_MINIMUM);
  next_expiry_ = now() + interval_;
  if (shell_ || !system_timer_) return;
  // Made here if need be: a loop started after the timers would otherwise not wait for them.
  Ref<IShellInternal> shell;
  if (FAILED(module()->create_object(CLSID_CShell, __uuidof(IShellInternal), shell.put_void()))) return;
  if (SUCCEEDED(shell->RegisterEventSource(static_cast<ITimerManagerInternal*>(this)))) shell_ = shell;
}

void CTimerManager::wake_within(int32_t delay) {
  const uint32_t needed = schedule_.last_tick() + static_cast<uint32_t>(delay);
  if (system_timer_ && static_cast<int32_t>(next_expiry_ - needed) <= 0) return;
  arm(delay);
}

void CTimerManager::disarm() {
  if (system_timer_) KillTimer(nullptr, system_timer_);
  system_timer_ = 0;
  // Taken out first: what the shell releases may come back here.
  if (Ref<IShellInternal> shell = std::move(shell_)) {
    shell->UnregisterEventSource(static_cast<ITimerManagerInternal*>(this));
  }
}

void CTimerManager::fire(ScheduleEntry& entry) {
  CTimer* timer = CTimer::of(entry);
  // Held while it fires: a listener may release the last other reference.
  Ref<ITimerInternal> keep = Ref<ITimerInternal>::share(timer);
  timer->fire();
}

STDMETHODIMP CTimerManager::CreateTimer(long period, uint8_t running, ITimer** timer) {
  if (!timer) return E_POINTER;
  *timer = nullptr;
  Ref<ITimer> made;
  HRESULT hr = create_object<CTimer>(module(), nullptr, IID_ITimer, made.put_void(), this);
  if (FAILED(hr)) return hr;
  made->put_Period(period);
  if (running) made->Start();
  *timer = made.detach();
  return S_OK;
}

STDMETHODIMP CTimerManager::CreateTimer(long Period, VARIANT_BOOL Running, ITimer** timer) {
  return CreateTimer(Period, to_flag(Running), timer);
}

STDMETHODIMP CTimerManager::get_TimerCount(long* value) {
  if (!value) return E_POINTER;
  *value = timer_count_;
  return S_OK;
}

HRESULT create_timer(Module* module, ITimer** timer) {
  if (!timer) return E_POINTER;
  *timer = nullptr;
  Ref<ITimerManagerInternal> manager;
  HRESULT hr = module->create_object(CLSID_CTimerManager, __uuidof(ITimerManagerInternal), manager.put_void());
  if (FAILED(hr)) return hr;
  return manager->CreateTimer(0, 0, timer);
}

}  // namespace kz
