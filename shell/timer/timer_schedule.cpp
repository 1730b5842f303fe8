#include "shell/timer/timer_schedule.h"

#include <limits>

namespace kz {

namespace {

// Sums of times are taken in 64 bits and brought back into range, so that extreme
// periods and clock jumps saturate instead of wrapping around.
int32_t saturate(int64_t value) {
  constexpr int64_t kMin = std::numeric_limits<int32_t>::min();
  constexpr int64_t kMax = std::numeric_limits<int32_t>::max();
  return static_cast<int32_t>(value < kMin ? kMin : value > kMax ? kMax : value);
}

// Marks a stretch in which the lists are being rearranged and no tick may start.
class Rearranging {
 public:
  explicit Rearranging(bool& flag) : flag_(flag) { flag_ = true; }
  ~Rearranging() { flag_ = false; }
  Rearranging(const Rearranging&) = delete;
  Rearranging& operator=(const Rearranging&) = delete;

 private:
  bool& flag_;
};

}  // namespace

void TimerSchedule::advance(uint32_t now) {
  int64_t elapsed = static_cast<int32_t>(now - last_);
  // A clock that went backwards cannot say how long it has been: the head is due now.
  if (elapsed < 0) elapsed = head_ ? head_->remaining : 0;
  last_ = now;
  if (head_) head_->remaining = saturate(head_->remaining - elapsed);
}

void TimerSchedule::insert(ScheduleEntry& entry, int64_t due_after_last) {
  // Equal due times go after the entries already there, so timers fire in start order.
  ScheduleEntry** link = &head_;
  while (*link && (*link)->remaining <= due_after_last) {
    due_after_last -= (*link)->remaining;
    link = &(*link)->next;
  }
  entry.remaining = saturate(due_after_last);
  entry.next = *link;
  *link = &entry;
  if (entry.next) entry.next->remaining = saturate(static_cast<int64_t>(entry.next->remaining) - entry.remaining);
  entry.state = TimerState::Scheduled;
}

void TimerSchedule::unlink(ScheduleEntry& entry) {
  ScheduleEntry** link = &head_;
  while (*link && *link != &entry) link = &(*link)->next;
  if (!*link) return;
  *link = entry.next;
  if (entry.next) entry.next->remaining = saturate(static_cast<int64_t>(entry.next->remaining) + entry.remaining);
  entry.next = nullptr;
}

void TimerSchedule::start(ScheduleEntry& entry) {
  if (entry.state == TimerState::Scheduled) return;
  if (entry.period == 0) {
    entry.state = TimerState::Stopped;
    return;
  }
  // Restarted by a listener: its firing, done or to come, no longer schedules it.
  if (entry.state == TimerState::Expired) due_[entry.slot] = nullptr;
  if (entry.state == TimerState::Firing) firing_[entry.slot] = nullptr;
  if (depth_ > 0) {
    // From a listener, which may go on to run a loop of its own: due one period from
    // now, and woken for in time by that loop.
    advance(driver_.now());
    insert(entry, entry.period);
    if (!rearranging_) driver_.wake_within(head_->remaining > 0 ? head_->remaining : 0);
    return;
  }
  entry.state = TimerState::Stopped;
  tick();
  // A listener of that tick may have started (or retimed) this very entry.
  if (running(entry) || entry.period == 0) return;
  insert(entry, entry.period);
  if (head_ == &entry) driver_.arm(entry.remaining > 0 ? entry.remaining : 0);
}

void TimerSchedule::stop(ScheduleEntry& entry) {
  switch (entry.state) {
    case TimerState::Scheduled: unlink(entry); break;
    case TimerState::Expired: due_[entry.slot] = nullptr; break;
    case TimerState::Firing: firing_[entry.slot] = nullptr; break;
    case TimerState::New:
    case TimerState::Stopped: return;
  }
  entry.state = TimerState::Stopped;
  // A running tick re-arms or disarms when it ends; outside one nothing is left to wake for.
  if (depth_ == 0 && !head_) driver_.disarm();
}

void TimerSchedule::set_period(ScheduleEntry& entry, int32_t period) {
  if (period < 0) period = 0;
  if (period == entry.period) return;
  if (!running(entry)) {
    entry.period = period;
    return;
  }
  stop(entry);
  entry.period = period;
  start(entry);
}

void TimerSchedule::collect_due() {
  while (head_ && head_->remaining <= 0) {
    ScheduleEntry* due = head_;
    head_ = due->next;
    // The overshoot carries over: what follows was due that much sooner.
    if (head_) head_->remaining = saturate(static_cast<int64_t>(head_->remaining) + due->remaining);
    due->next = nullptr;
    due->state = TimerState::Expired;
    // Its next firing keeps the overshoot, but never falls before this tick.
    const int64_t next = static_cast<int64_t>(due->remaining) + due->period;
    due->next_due = last_ + static_cast<uint32_t>(next > 0 ? saturate(next) : 0);
    due->slot = static_cast<uint32_t>(due_.size());
    due_.push_back(due);
  }
}

void TimerSchedule::wake_for_waiting() {
  if (rearranging_) return;
  if (next_due_ < due_.size()) {
    driver_.wake_within(0);
  } else if (head_) {
    driver_.wake_within(head_->remaining > 0 ? head_->remaining : 0);
  }
}

void TimerSchedule::fire_due() {
  // A nested tick walks the same list on, so each waiting entry fires once, in due order.
  while (next_due_ < due_.size()) {
    ScheduleEntry* due = due_[next_due_++];
    if (!due) continue;
    // The listener may run a loop of its own: that loop gets the system timer in time
    // for what waits behind this entry and for the head.
    wake_for_waiting();
    const std::size_t slot = firing_.size();
    due->state = TimerState::Firing;
    due->slot = static_cast<uint32_t>(slot);
    firing_.push_back(due);
    driver_.fire(*due);
    // Null when a listener stopped, restarted or destroyed it.
    ScheduleEntry* fired = firing_[slot];
    firing_.pop_back();
    if (!fired) continue;
    advance(driver_.now());
    insert(*fired, static_cast<int32_t>(fired->next_due - last_));
  }
  due_.clear();
  next_due_ = 0;
}

void TimerSchedule::rearm() {
  if (!head_) {
    driver_.disarm();
    return;
  }
  driver_.arm(head_->remaining > 0 ? head_->remaining : 0);
}

int32_t TimerSchedule::tick() {
  if (rearranging_) return kAlreadyTicking;
  ++depth_;
  {
    Rearranging guard(rearranging_);
    advance(driver_.now());
    collect_due();
  }
  fire_due();
  int32_t delay = kNothingArmed;
  {
    Rearranging guard(rearranging_);
    // The firing took time: the schedule now counts from its end.
    advance(driver_.now());
    rearm();
    if (head_) delay = head_->remaining > 0 ? head_->remaining : 0;
  }
  --depth_;
  return delay;
}

}  // namespace kz
