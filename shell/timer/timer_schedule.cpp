#include "shell/timer/timer_schedule.h"

#include <cstddef>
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

}  // namespace

void TimerSchedule::insert(ScheduleEntry& entry) {
  int64_t remaining = static_cast<int64_t>(entry.remaining) + entry.period;
  if (remaining < 0) remaining = 0;
  // Equal due times go after the entries already there, so timers fire in start order.
  ScheduleEntry** link = &head_;
  while (*link && (*link)->remaining <= remaining) {
    remaining -= (*link)->remaining;
    link = &(*link)->next;
  }
  entry.remaining = saturate(remaining);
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
  if (entry.state == TimerState::Scheduled || entry.state == TimerState::Pending) return;
  if (entry.period == 0) {
    entry.state = TimerState::Stopped;
    return;
  }
  if (entry.state == TimerState::Expired) expired_[entry.slot] = nullptr;  // restarted by a listener
  entry.remaining = 0;
  if (ticking_) {
    entry.state = TimerState::Pending;
    entry.slot = static_cast<uint32_t>(pending_.size());
    pending_.push_back(&entry);
    return;
  }
  entry.state = TimerState::Stopped;
  tick();
  // A listener of that tick may have started (or retimed) this very entry.
  if (running(entry) || entry.period == 0) return;
  entry.remaining = 0;
  insert(entry);
  if (head_ == &entry) driver_.arm(entry.remaining > 0 ? entry.remaining : 0);
}

void TimerSchedule::stop(ScheduleEntry& entry) {
  switch (entry.state) {
    case TimerState::Scheduled: unlink(entry); break;
    case TimerState::Expired: expired_[entry.slot] = nullptr; break;
    case TimerState::Pending: pending_[entry.slot] = nullptr; break;
    case TimerState::New:
    case TimerState::Stopped: return;
  }
  entry.state = TimerState::Stopped;
  // The tick re-arms or disarms when it ends; outside one nothing is left to wake for.
  if (!ticking_ && !head_) driver_.disarm();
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

int32_t TimerSchedule::tick() {
  if (ticking_) return kAlreadyTicking;
  ticking_ = true;

  uint32_t now = driver_.now();
  int64_t elapsed = static_cast<int32_t>(now - last_);
  // A clock that went backwards cannot say how long it has been: the head is due now.
  if (elapsed < 0) elapsed = head_ ? head_->remaining : 0;
  last_ = now;

  if (head_) head_->remaining = saturate(head_->remaining - elapsed);
  while (head_ && head_->remaining <= 0) {
    ScheduleEntry* due = head_;
    head_ = due->next;
    // The overshoot carries over: what follows was due that much sooner.
    if (head_) head_->remaining = saturate(static_cast<int64_t>(head_->remaining) + due->remaining);
    due->next = nullptr;
    due->state = TimerState::Expired;
    due->slot = static_cast<uint32_t>(expired_.size());
    expired_.push_back(due);
  }

  // Listeners may stop or destroy entries not yet fired: those leave a null behind.
  for (std::size_t i = 0; i < expired_.size(); ++i) {
    if (ScheduleEntry* due = expired_[i]) driver_.fire(*due);
  }

  // Still expired: neither stopped nor restarted by a listener. Scheduled again with the
  // overshoot kept, counted from the start of this tick.
  for (ScheduleEntry* due : expired_) {
    if (due) insert(*due);
  }
  expired_.clear();

  // The firing took time: the schedule now counts from its end.
  uint32_t after = driver_.now();
  int64_t spent = static_cast<int32_t>(after - last_);
  if (head_ && spent > 0) head_->remaining = saturate(head_->remaining - spent);
  last_ = after;

  // Started during the tick: a full period from now.
  for (ScheduleEntry* started : pending_) {
    if (started) insert(*started);
  }
  pending_.clear();

  int32_t delay = kNothingArmed;
  if (head_) {
    delay = head_->remaining > 0 ? head_->remaining : 0;
    driver_.arm(delay);
  } else {
    driver_.disarm();
  }
  ticking_ = false;
  return delay;
}

}  // namespace kz
