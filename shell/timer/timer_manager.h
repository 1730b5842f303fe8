#pragma once
// CTimerManager: the module's one timer manager. It makes the timers and runs all of
// them from one Win32 thread timer, re-armed for whichever timer is due first and
// killed when none is scheduled; the thread timer comes through the message loop,
// so timers fire only while a loop runs. While it is armed the manager is one of the
// shell's event sources, so that the shell's loop waits for it.
#include <windows.h>
#include <cstdint>

#include "module/object.h"
#include "module/ref.h"
#include "shell/shell/shell_internal.h"
#include "shell/timer/timer_manager_internal.h"
#include "shell/timer/timer_schedule.h"

namespace kz {

class CTimerManager : public ITimerManagerInternal,
                      public ObjectBase,
                      public Dispatch<ITimerManager>,
                      public ErrorSupport<ITimerManager>,
                      public ClassInformation<CTimerManager, ITimerManagerInternal>,
                      private ScheduleDriver {
 public:
  static constexpr ModuleSlot kSlot = ModuleSlot::TimerManager;
  static constexpr InterfaceEntry<CTimerManager> kInterfaces[] = {
      {IID_IUnknown, as<CTimerManager, ITimerManagerInternal>},
      {__uuidof(ITimerManagerInternal), as<CTimerManager, ITimerManagerInternal>},
      {IID_IDispatch, as<CTimerManager, ITimerManager>},
      {IID_ITimerManager, as<CTimerManager, ITimerManager>},
      {IID_ISupportErrorInfo, as<CTimerManager, ISupportErrorInfo>},
      {IID_IClassInformation, as<CTimerManager, IClassInformation>},
  };
  explicit CTimerManager(Module* module);
  ~CTimerManager() override;

  // For the manager's timers, which hold the manager while they live.
  TimerSchedule& schedule() { return schedule_; }
  void timer_made() { ++timer_count_; }
  void timer_gone(ScheduleEntry& entry);

  // ITimerManagerInternal
  STDMETHODIMP CreateTimer(long period, uint8_t running, ITimer** timer) override;
  STDMETHODIMP get_TimerCount(long* value) override;
  // ITimerManager
  STDMETHODIMP CreateTimer(long Period, VARIANT_BOOL Running, ITimer** timer) override;

 private:
  static void CALLBACK on_system_timer(HWND, UINT, UINT_PTR id, DWORD);
  void tick();

  // ScheduleDriver
  uint32_t now() override;
  void arm(int32_t delay) override;
  void wake_within(int32_t delay) override;
  void disarm() override;
  void fire(ScheduleEntry& entry) override;

  UINT_PTR system_timer_ = 0;
  uint32_t interval_ = 0;     // of the thread timer, which repeats until killed
  uint32_t next_expiry_ = 0;  // host milliseconds when it goes off next
  TimerSchedule schedule_{*this};
  long timer_count_ = 0;
  Ref<IShellInternal> shell_;  // while armed: the shell that lists the manager as an event source
};

// A new timer of period 0, not started, from the module's timer manager.
HRESULT create_timer(Module* module, ITimer** timer);

}  // namespace kz
