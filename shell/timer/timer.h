#pragma once
// CTimer: one periodic timer of the module's timer manager. It fires Trigger(timer)
// to its listeners each period while the event loop runs; the manager's schedule sees
// it through the entry it embeds.
#include <windows.h>
#include <cstdint>

#include "module/connection_point.h"
#include "module/object.h"
#include "module/ref.h"
#include "shell/timer/timer_internal.h"
#include "shell/timer/timer_schedule.h"

namespace kz {

class CTimer;
class CTimerManager;

// A schedule entry that knows its timer.
struct TimerEntry : ScheduleEntry {
  CTimer* timer = nullptr;
};

class CTimer : public ITimerInternal,
               public ObjectBase,
               public Dispatch<ITimer>,
               public ErrorSupport<ITimer>,
               public ConnectionPoints,
               public ClassInformation<CTimer, ITimerInternal> {
 public:
  static constexpr ModuleSlot kSlot = ModuleSlot::None;
  static constexpr InterfaceEntry<CTimer> kInterfaces[] = {
      {IID_IUnknown, as<CTimer, ITimerInternal>},
      {__uuidof(ITimerInternal), as<CTimer, ITimerInternal>},
      {IID_IDispatch, as<CTimer, ITimer>},
      {IID_ITimer, as<CTimer, ITimer>},
      {IID_ISupportErrorInfo, as<CTimer, ISupportErrorInfo>},
      {IID_IConnectionPointContainer, as<CTimer, IConnectionPointContainer>},
      {IID_IClassInformation, as<CTimer, IClassInformation>},
  };
  CTimer(Module* module, CTimerManager* manager);
  ~CTimer() override;

  static CTimer* of(ScheduleEntry& entry) { return static_cast<TimerEntry&>(entry).timer; }
  ITimer* automation() { return static_cast<ITimer*>(this); }
  // Tells the listeners that the period has passed.
  void fire();

  // ITimerInternal and ITimer
  STDMETHODIMP get_Period(long* value) override;
  STDMETHODIMP put_Period(long value) override;
  STDMETHODIMP Start() override;
  STDMETHODIMP Stop() override;
  STDMETHODIMP get_Running(uint8_t* running) override;
  STDMETHODIMP get_Running(VARIANT_BOOL* value) override;
  STDMETHODIMP AdviseListener(ITimerEvents* listener, DWORD* cookie) override;
  STDMETHODIMP UnadviseListener(DWORD cookie) override;

 private:
  Ref<CTimerManager> manager_;
  TimerEntry entry_;
  ConnectionPoint point_;
};

}  // namespace kz
