#pragma once
// The schedule behind every timer of a module: a delta list ordered by due time, run
// from one re-armable system timer and a millisecond clock, both reached through
// ScheduleDriver so that the schedule needs no window and is tested on its own.
//
// A timer that fell due late keeps its overshoot: it is scheduled again period plus
// overshoot (a negative number) after the tick, so firings stay on the grid of
// start time plus n periods however late each single tick is.
//
// Ticks nest: a listener that runs a loop of its own (a dialog, an Iterate) gets the
// system timer again, and that tick fires every other timer that falls due, those that
// fell due with the listener's own and wait behind it among them. Only a timer whose
// listeners are running is out of the schedule until they return, so no listener is
// entered twice.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace kz {

enum class TimerState : uint32_t {
  New = 0,
  Stopped = 1,
  Scheduled = 2,
  Expired = 3,  // fell due and waits for its firing
  Firing = 4,   // its listeners are running; scheduled again when they return
};

// One timer as the schedule sees it, embedded in the object that owns the timer. The
// owner keeps it alive across start() and stops it before it goes away.
struct ScheduleEntry {
  TimerState state = TimerState::New;
  ScheduleEntry* next = nullptr;
  int32_t remaining = 0;  // ms after the entry before it; the head's: after the last tick
  int32_t period = 0;     // ms, never below 0
  uint32_t slot = 0;      // index in the due or firing list while in one
  uint32_t next_due = 0;  // clock value of the firing after this one, while expired or firing
};

class ScheduleDriver {
 public:
  // Milliseconds of a clock that wraps around at 2^32.
  virtual uint32_t now() = 0;
  // (Re)arms the one system timer to call TimerSchedule::tick after delay ms.
  virtual void arm(int32_t delay) = 0;
  // Makes sure TimerSchedule::tick is called within delay ms: a system timer already
  // armed to go off sooner is left as it is.
  virtual void wake_within(int32_t delay) = 0;
  virtual void disarm() = 0;
  // Tells the entry's listeners. They may stop, start, retime or destroy any entry.
  virtual void fire(ScheduleEntry& entry) = 0;

 protected:
  ~ScheduleDriver() = default;
};

class TimerSchedule {
 public:
  // What tick() returns when the schedule is empty, and when called while the schedule
  // is being rearranged (from the system timer's own arming).
  static constexpr int32_t kNothingArmed = -1;
  static constexpr int32_t kAlreadyTicking = -2;

  explicit TimerSchedule(ScheduleDriver& driver) : driver_(driver) {}
  TimerSchedule(const TimerSchedule&) = delete;
  TimerSchedule& operator=(const TimerSchedule&) = delete;

  // Schedules the entry one period from now. Nothing when it is scheduled already or
  // its period is 0. Outside a tick it first runs one, so that "now" is up to date and
  // what is due has fired; inside one (from a listener) it schedules at once.
  void start(ScheduleEntry& entry);
  // Takes the entry out of the schedule, or out of the current tick.
  void stop(ScheduleEntry& entry);
  // A negative period counts as 0; a new period on a running timer restarts it.
  void set_period(ScheduleEntry& entry, int32_t period);
  static bool running(const ScheduleEntry& entry) {
    return entry.state == TimerState::Scheduled || entry.state == TimerState::Expired ||
           entry.state == TimerState::Firing;
  }

  // Fires what is due and re-arms the system timer for the new head: returns the delay
  // armed or kNothingArmed. A listener may run a tick of its own (see above).
  int32_t tick();

  const ScheduleEntry* head() const { return head_; }
  uint32_t last_tick() const { return last_; }

 private:
  void advance(uint32_t now);
  void insert(ScheduleEntry& entry, int64_t due_after_last);
  void unlink(ScheduleEntry& entry);
  void collect_due();
  void fire_due();
  void wake_for_waiting();
  void rearm();

  ScheduleDriver& driver_;
  ScheduleEntry* head_ = nullptr;
  uint32_t last_ = 0;
  int depth_ = 0;
  bool rearranging_ = false;
  // Fell due and not fired yet, in due order, whichever tick fires them; entries leaving
  // leave a null behind, since a tick may be walking the list.
  std::vector<ScheduleEntry*> due_;
  std::size_t next_due_ = 0;
  // The entries whose listeners are running, outermost first; a nested tick adds its own
  // above and takes them off again before it returns.
  std::vector<ScheduleEntry*> firing_;
};

}  // namespace kz
