#pragma once
// The schedule behind every timer of a module: a delta list ordered by due time, run
// from one re-armable system timer and a millisecond clock, both reached through
// ScheduleDriver so that the schedule needs no window and is tested on its own.
//
// A timer that fell due late keeps its overshoot: it is scheduled again period plus
// overshoot (a negative number) after the tick, so firings stay on the grid of
// start time plus n periods however late each single tick is.
#include <cstdint>
#include <vector>

namespace kz {

enum class TimerState : uint32_t {
  New = 0,
  Stopped = 1,
  Scheduled = 2,
  Expired = 3,  // fell due in the current tick and waits for (or is in) its firing
  Pending = 4,  // started during a tick; scheduled when the tick ends
};

// One timer as the schedule sees it, embedded in the object that owns the timer. The
// owner keeps it alive across start() and stops it before it goes away.
struct ScheduleEntry {
  TimerState state = TimerState::New;
  ScheduleEntry* next = nullptr;
  int32_t remaining = 0;  // ms after the entry before it; the head's: after the last tick
  int32_t period = 0;     // ms, never below 0
  uint32_t slot = 0;      // index in the expired or pending list while in one
};

class ScheduleDriver {
 public:
  // Milliseconds of a clock that wraps around at 2^32.
  virtual uint32_t now() = 0;
  // (Re)arms the one system timer to call TimerSchedule::tick after delay ms.
  virtual void arm(int32_t delay) = 0;
  virtual void disarm() = 0;
  // Tells the entry's listeners. They may stop, start, retime or destroy any entry.
  virtual void fire(ScheduleEntry& entry) = 0;

 protected:
  ~ScheduleDriver() = default;
};

class TimerSchedule {
 public:
  // What tick() returns when the schedule is empty, and when a tick is already running.
  static constexpr int32_t kNothingArmed = -1;
  static constexpr int32_t kAlreadyTicking = -2;

  explicit TimerSchedule(ScheduleDriver& driver) : driver_(driver) {}
  TimerSchedule(const TimerSchedule&) = delete;
  TimerSchedule& operator=(const TimerSchedule&) = delete;

  // Schedules the entry one period from now. Nothing when it is scheduled or pending
  // already or its period is 0. Outside a tick it first runs one, so that "now" is
  // up to date and what is due has fired.
  void start(ScheduleEntry& entry);
  // Takes the entry out of the schedule, or out of the current tick.
  void stop(ScheduleEntry& entry);
  // A negative period counts as 0; a new period on a running timer restarts it.
  void set_period(ScheduleEntry& entry, int32_t period);
  static bool running(const ScheduleEntry& entry) {
    return entry.state == TimerState::Scheduled || entry.state == TimerState::Expired ||
           entry.state == TimerState::Pending;
  }

  // Fires what is due and re-arms the system timer for the new head: returns the delay
  // armed, kNothingArmed, or kAlreadyTicking when called from inside a tick.
  int32_t tick();

  bool ticking() const { return ticking_; }
  const ScheduleEntry* head() const { return head_; }
  uint32_t last_tick() const { return last_; }

 private:
  void insert(ScheduleEntry& entry);
  void unlink(ScheduleEntry& entry);

  ScheduleDriver& driver_;
  ScheduleEntry* head_ = nullptr;
  uint32_t last_ = 0;
  bool ticking_ = false;
  // Entries leaving a list leave a null behind while the tick may be walking it.
  std::vector<ScheduleEntry*> expired_;
  std::vector<ScheduleEntry*> pending_;
};

}  // namespace kz
