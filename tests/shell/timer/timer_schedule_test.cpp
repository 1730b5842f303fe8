// The timers' schedule under a clock that the tests move by hand, with the system timer
// delivered when it falls due (or later), as the message loop would deliver it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <limits>
#include <vector>

#include "shell/timer/timer_schedule.h"

namespace {

using kz::ScheduleEntry;
using kz::TimerSchedule;
using kz::TimerState;

// One call of a listener. The entry is kept for its address alone and is compared but not read, so
// a record may outlive an entry that a test has deleted.
struct Firing {
  const ScheduleEntry* entry;
  uint32_t at;
  bool operator==(const Firing& other) const { return entry == other.entry && at == other.at; }
};

// Plays the clock and the single system timer for the schedule. The schedule sets deadline through
// arm and wake_within, deliver() turns deadlines into ticks, and fire() logs each firing before it
// hands over to the test's listener.
class Driver : public kz::ScheduleDriver {
 public:
  uint32_t clock = 1000;
  bool armed = false;
  uint32_t deadline = 0;  // the clock value at which the system timer falls due
  uint32_t interval = 0;  // it repeats until set again or killed, as the thread timer does
  int disarms = 0;
  int arms = 0;
  std::vector<Firing> fired;
  std::function<void(ScheduleEntry&)> on_fire;

  uint32_t now() override { return clock; }
  void arm(int32_t delay) override {
    EXPECT_GE(delay, 0);
    armed = true;
    ++arms;
    deadline = clock + static_cast<uint32_t>(delay);
    // At least 1, even for a delay of 0. A repeat of 0 would leave the deadline at the same
    // moment, and deliver() would not get past it.
    interval = std::max<uint32_t>(static_cast<uint32_t>(delay), 1);
  }
  void wake_within(int32_t delay) override {
    EXPECT_GE(delay, 0);
    // Moves the deadline nearer but not further away. At 1000 with a deadline of 1100, a delay of
    // 50 sets it to 1050 and a delay of 200 changes nothing. The signed difference also works
    // across the wrap of the clock.
    if (!armed || static_cast<int32_t>(deadline - clock) > delay) arm(delay);
  }
  void disarm() override {
    armed = false;
    ++disarms;
  }
  void fire(ScheduleEntry& entry) override {
    EXPECT_EQ(TimerState::Firing, entry.state);  // also reads the entry, for the sanitizers
    // Logged before the listener runs, so a listener that counts firings already finds its own
    // among them.
    fired.push_back({&entry, clock});
    if (on_fire) on_fire(entry);
  }
};

// Delivers the system timer `late` ms after each deadline up to the clock value `until`,
// then leaves the clock there. A listener may call it too: that is a loop of its own.
void deliver(Driver& driver, TimerSchedule& schedule, uint32_t until, uint32_t late = 0) {
  // A delivery is made only if it still lands by until, lateness included: a deadline of 1100 that
  // is 30 late counts for 1130 but not for 1129. The signed difference keeps this right when the
  // clock wraps.
  for (int guard = 0; driver.armed && static_cast<int32_t>(until - (driver.deadline + late)) >= 0; ++guard) {
    ASSERT_LT(guard, 100000) << "the schedule keeps re-arming for the same moment";
    driver.clock = driver.deadline + late;
    // The repeat is set before the tick, so that an arm() inside the tick replaces it. Done
    // afterwards, it would push the newly armed deadline one interval too far.
    driver.deadline += driver.interval;
    schedule.tick();
  }
  driver.clock = until;
}

std::vector<uint32_t> times(const Driver& driver) {
  std::vector<uint32_t> result;
  for (const Firing& f : driver.fired) result.push_back(f.at);
  return result;
}

class TimerScheduleTest : public ::testing::Test {
 protected:
  void run_until(uint32_t until, uint32_t late = 0) { deliver(driver_, schedule_, until, late); }
  void start(ScheduleEntry& entry, int32_t period) {
    schedule_.set_period(entry, period);
    schedule_.start(entry);
  }
  std::vector<uint32_t> times_of(const ScheduleEntry& entry) const {
    std::vector<uint32_t> times;
    for (const Firing& f : driver_.fired) {
      if (f.entry == &entry) times.push_back(f.at);
    }
    return times;
  }

  // The schedule is built on a reference to the driver, so the driver is declared first and
  // destroyed last.
  Driver driver_;
  TimerSchedule schedule_{driver_};
  ScheduleEntry a_, b_, c_;
};

TEST_F(TimerScheduleTest, TimersDueTogetherFireInStartOrderInOneTick) {
  start(a_, 100);
  start(b_, 100);
  start(c_, 50);
  run_until(1100);
  // c falls due again at 1100 too, but was scheduled after a and b were: it goes after them.
  const std::vector<Firing> expected = {{&c_, 1050}, {&a_, 1100}, {&b_, 1100}, {&c_, 1100}};
  EXPECT_EQ(expected, driver_.fired);
  // c is the next one due, 50 ms after its firing at 1100.
  EXPECT_EQ(1150u, driver_.deadline);
}

TEST_F(TimerScheduleTest, ALateTickKeepsTheOvershoot) {
  start(a_, 100);
  // The firing due at 1100 is delivered at 1130. The next one stays at 1200 and does not move to
  // 1230, so lateness does not add up.
  run_until(1130, 30);
  ASSERT_EQ(std::vector<uint32_t>{1130}, times_of(a_));
  EXPECT_EQ(1200u, driver_.deadline) << "the next firing is 70 ms after a tick 30 ms late";
  run_until(1200);
  EXPECT_EQ((std::vector<uint32_t>{1130, 1200}), times_of(a_));
}

struct Lateness {
  int32_t period;
  std::vector<uint32_t> late;  // how late each delivery of the system timer is, in turn
};

TEST_F(TimerScheduleTest, ManyPeriodsOfLateTicksDoNotDrift) {
  // Every lateness is shorter than its period, so no period is missed and the n-th firing can be
  // held against the n-th due time.
  const Lateness cases[] = {
      {10, {0}}, {10, {1, 7, 3, 0, 9}}, {100, {99}}, {16, {15, 0, 15, 2}}, {1, {0}},
  };
  for (const Lateness& c : cases) {
    Driver driver;
    TimerSchedule schedule(driver);
    ScheduleEntry entry;
    const uint32_t started = driver.clock;
    schedule.set_period(entry, c.period);
    schedule.start(entry);
    uint32_t most_late = 0;
    for (uint32_t late : c.late) most_late = std::max(most_late, late);
    // Unlike deliver(), this loop does not advance the deadline and relies on each tick to arm the
    // timer again. The limit on turns ends it if firings stop coming.
    for (size_t turn = 0; driver.fired.size() < 1000 && turn < 5000; ++turn) {
      ASSERT_TRUE(driver.armed);
      driver.clock = driver.deadline + c.late[turn % c.late.size()];
      schedule.tick();
    }
    ASSERT_EQ(1000u, driver.fired.size()) << "period " << c.period;
    for (size_t n = 1; n <= driver.fired.size(); ++n) {
      // Due times are counted from the start, not from the firing before: with a period of 10, the
      // third is due at 1030 however late the first two were.
      uint32_t due = started + static_cast<uint32_t>(n) * static_cast<uint32_t>(c.period);
      uint32_t at = driver.fired[n - 1].at;
      ASSERT_GE(at, due) << "firing " << n << " of period " << c.period << " came early";
      ASSERT_LE(at - due, most_late) << "firing " << n << " of period " << c.period << " drifted";
    }
  }
}

TEST_F(TimerScheduleTest, AStallLongerThanAPeriodCatchesUpOnceThenResumes) {
  start(a_, 10);
  // The firing due at 1010 comes at 1045. Those due at 1020, 1030 and 1040 are replaced by a
  // single extra one at 1045, and the count goes on from there to 1055 and 1065.
  run_until(1045, 35);
  run_until(1065);
  // Overdue by more than a period: once more at once, not one firing per missed period.
  EXPECT_EQ((std::vector<uint32_t>{1045, 1045, 1055, 1065}), times_of(a_));
}

enum class InTrigger { Nothing, Stop, StopAndStart, Start, NewPeriod50, Period0 };

struct TriggerCase {
  InTrigger action;
  std::vector<uint32_t> firings;  // of the timer, up to 1400
  bool running;
};

TEST_F(TimerScheduleTest, WhatAListenerDoesInsideTriggerLasts) {
  // The first firing is at 1100 and its listener takes 30 ms.
  const TriggerCase cases[] = {
      {InTrigger::Nothing, {1100, 1200, 1300, 1400}, true},
      {InTrigger::Stop, {1100}, false},
      {InTrigger::StopAndStart, {1100, 1230, 1330}, true},  // a full period after the listener
      {InTrigger::Start, {1100, 1230, 1330}, true},
      {InTrigger::NewPeriod50, {1100, 1180, 1230, 1280, 1330, 1380}, true},
      {InTrigger::Period0, {1100}, false},
  };
  for (const TriggerCase& c : cases) {
    Driver driver;
    TimerSchedule schedule(driver);
    ScheduleEntry entry;
    bool first = true;
    bool running_inside = false;
    driver.on_fire = [&](ScheduleEntry& fired) {
      // Only the first firing acts and takes time; the later ones show what schedule the action
      // left behind.
      if (!first) return;
      first = false;
      running_inside = TimerSchedule::running(fired);
      // The listener's 30 ms pass before it acts, so at 1130. A restart then gives 1130 + 100 =
      // 1230 and a new period of 50 gives 1180, while a listener that does nothing leaves the
      // timer at 1200.
      driver.clock += 30;
      switch (c.action) {
        case InTrigger::Nothing: break;
        case InTrigger::Stop: schedule.stop(fired); break;
        case InTrigger::StopAndStart:
          schedule.stop(fired);
          schedule.start(fired);
          break;
        case InTrigger::Start: schedule.start(fired); break;
        case InTrigger::NewPeriod50: schedule.set_period(fired, 50); break;
        case InTrigger::Period0: schedule.set_period(fired, 0); break;
      }
    };
    schedule.set_period(entry, 100);
    schedule.start(entry);
    deliver(driver, schedule, 1400);
    EXPECT_EQ(c.firings, times(driver)) << "action " << static_cast<int>(c.action);
    EXPECT_EQ(c.running, TimerSchedule::running(entry)) << "action " << static_cast<int>(c.action);
    // With a single timer, the system timer must be armed exactly when that timer runs.
    EXPECT_EQ(c.running, driver.armed) << "action " << static_cast<int>(c.action);
    EXPECT_TRUE(running_inside) << "a timer counts as running while it fires";
  }
}

TEST_F(TimerScheduleTest, APeriodOfZeroIsNeverScheduled) {
  start(a_, 0);
  EXPECT_EQ(TimerState::Stopped, a_.state);
  EXPECT_FALSE(driver_.armed);
  // A negative period is stored as 0, and so it also means not scheduled.
  schedule_.set_period(a_, -20);
  EXPECT_EQ(0, a_.period);
  start(b_, 100);
  run_until(2000);
  EXPECT_TRUE(times_of(a_).empty());
  // From 1100 to 2000 in steps of 100 makes ten: the idle timer does not hold up the other.
  EXPECT_EQ(10u, times_of(b_).size());
}

struct Retiming {
  int32_t period;
  std::vector<uint32_t> firings;  // up to 1300; the new period is set at 1060
};

TEST_F(TimerScheduleTest, ANewPeriodRestartsARunningTimerFromNow) {
  const Retiming cases[] = {
      {100, {1100, 1200, 1300}},  // unchanged: nothing happens
      {50, {1110, 1160, 1210, 1260}},
      {200, {1260}},
      {-5, {}},
  };
  for (const Retiming& c : cases) {
    Driver driver;
    TimerSchedule schedule(driver);
    ScheduleEntry entry;
    schedule.set_period(entry, 100);
    schedule.start(entry);
    driver.clock = 1060;
    // The new period counts from 1060: 50 gives 1110 and 200 gives 1260. The same period again
    // keeps the old due time of 1100, and a negative one stops the timer.
    schedule.set_period(entry, c.period);
    deliver(driver, schedule, 1300);
    EXPECT_EQ(c.firings, times(driver)) << "new period " << c.period;
  }
}

TEST_F(TimerScheduleTest, OnlyStoppingTheLastTimerDisarms) {
  schedule_.stop(a_);  // never started
  EXPECT_EQ(0, driver_.disarms);
  start(a_, 100);
  start(b_, 300);
  // Read after both starts, so that the check below measures the effect of stop alone.
  int disarms = driver_.disarms;
  // a is the earlier of the two. Taking it out must leave the system timer armed for b.
  schedule_.stop(a_);
  EXPECT_TRUE(driver_.armed);
  EXPECT_EQ(disarms, driver_.disarms);
  schedule_.stop(b_);
  EXPECT_FALSE(driver_.armed);
  run_until(2000);
  EXPECT_TRUE(driver_.fired.empty());
}

TEST_F(TimerScheduleTest, StoppingTheHeadKeepsTheOthersDue) {
  start(a_, 100);
  driver_.clock = 1020;
  start(b_, 100);  // due 1120, 20 ms after a
  start(c_, 50);   // due 1070, the new head
  // The two earliest go, c and then a. b must still come at 1120, neither earlier nor later for
  // the removal of the entries before it.
  schedule_.stop(c_);
  schedule_.stop(a_);
  run_until(1120);
  EXPECT_EQ((std::vector<Firing>{{&b_, 1120}}), driver_.fired);
}

TEST_F(TimerScheduleTest, AClockGoingBackwardsMakesTheHeadDueAndKeepsTheRest) {
  start(a_, 100);
  start(b_, 150);
  // Both due times, 1100 and 1150, now seem far away. The tick fires a at once instead of waiting,
  // and b keeps its distance of 50 ms behind a, which makes 550.
  driver_.clock = 500;  // earlier than the start
  schedule_.tick();
  run_until(600);
  const std::vector<Firing> expected = {{&a_, 500}, {&b_, 550}, {&a_, 600}};
  EXPECT_EQ(expected, driver_.fired);
}

TEST_F(TimerScheduleTest, TheClockWrapsAroundWithoutAMissedFiring) {
  // 64 ms before the clock wraps to 0. The first firing, 100 ms later, is therefore at 36, or
  // 0x24, and the next ones follow in steps of 100.
  driver_.clock = 0xFFFFFFC0u;
  start(a_, 100);
  run_until(0x100);
  EXPECT_EQ((std::vector<uint32_t>{0x24, 0x88, 0xEC}), times_of(a_));
}

TEST_F(TimerScheduleTest, AStartInsideAListenerCountsItsPeriodFromTheStart) {
  start(a_, 100);
  b_.period = 10;
  TimerState inside = TimerState::New;
  driver_.on_fire = [&](ScheduleEntry& fired) {
    // Acts just for a, and only until b has fired, so b is started once and the clock moves once.
    if (&fired != &a_ || !times_of(b_).empty()) return;
    schedule_.start(b_);
    inside = b_.state;
    driver_.clock += 5;
  };
  run_until(1100);
  EXPECT_EQ(TimerState::Scheduled, inside) << "scheduled at once, for a loop the listener may run";
  // b was started at 1100, before the listener spent its 5 ms, so it is due at 1110 and not at
  // 1115.
  EXPECT_EQ(1110u, driver_.deadline);
  run_until(1130);
  EXPECT_EQ((std::vector<uint32_t>{1110, 1120, 1130}), times_of(b_));
}

TEST_F(TimerScheduleTest, AListenerOfTheTickThatAStartRunsMayStartTheSameTimer) {
  start(a_, 100);
  schedule_.set_period(b_, 150);
  driver_.on_fire = [&](ScheduleEntry& fired) {
    if (&fired == &a_ && times_of(a_).size() == 1) schedule_.start(b_);
  };
  driver_.clock = 1100;  // a is due, and the system timer has not come yet
  // When that tick returns, the listener has already scheduled b. The outer start must notice this
  // and not add b again; b is due once, at 1100 + 150 = 1250.
  schedule_.start(b_);   // runs the tick that fires a
  run_until(1400);
  EXPECT_EQ((std::vector<uint32_t>{1250, 1400}), times_of(b_)) << "scheduled once, by the listener";
  EXPECT_EQ((std::vector<uint32_t>{1100, 1200, 1300, 1400}), times_of(a_));
}

struct NestedLoop {
  const char* what;
  int32_t nesting_period;  // of a, whose first firing runs a loop for 250 ms
  int32_t other_period;    // of b, started with a
  uint32_t until;
  std::vector<uint32_t> a_firings, b_firings;
};

TEST_F(TimerScheduleTest, ALoopInsideAListenerFiresTheOtherTimers) {
  const NestedLoop cases[] = {
      // b waits behind a in a's own tick and fires in a's loop at once; a, overdue when its
      // listener returns, catches up once.
      {"due together", 100, 100, 1600, {1100, 1350, 1350, 1450, 1550}, {1100, 1200, 1300, 1400, 1500, 1600}},
      // b falls due in a's loop when it is due, not when a's interval comes round again.
      {"due later", 1000, 150, 2400, {2000}, {1150, 1300, 1450, 1600, 1750, 1900, 2050, 2200, 2350}},
      {"b shorter", 100, 30, 1600, {1100, 1350, 1350, 1450, 1550}, {1030, 1060, 1090, 1120, 1150, 1180, 1210,
                                                                    1240, 1270, 1300, 1330, 1360, 1390, 1420,
                                                                    1450, 1480, 1510, 1540, 1570, 1600}},
  };
  for (const NestedLoop& c : cases) {
    Driver driver;
    TimerSchedule schedule(driver);
    ScheduleEntry a, b;
    int depth = 0, deepest = 0, firings_of_a = 0;
    // depth shows whether a's listener is entered again while it still runs. Firings of b are
    // logged by the driver and need nothing here.
    driver.on_fire = [&](ScheduleEntry& fired) {
      if (&fired != &a) return;
      deepest = std::max(deepest, ++depth);
      // Only the first firing of a runs a loop. In the first case it lasts from 1100 to 1350 while
      // a's next due time, 1200, goes by. a fires at 1350, and as it is more than a period late,
      // once more at the same moment, then at 1450.
      if (++firings_of_a == 1) deliver(driver, schedule, driver.clock + 250);
      --depth;
    };
    schedule.set_period(a, c.nesting_period);
    schedule.set_period(b, c.other_period);
    schedule.start(a);
    schedule.start(b);
    deliver(driver, schedule, c.until);
    std::vector<uint32_t> of_a, of_b;
    for (const Firing& f : driver.fired) (f.entry == &a ? of_a : of_b).push_back(f.at);
    EXPECT_EQ(c.a_firings, of_a) << c.what;
    EXPECT_EQ(c.b_firings, of_b) << c.what;
    EXPECT_EQ(1, deepest) << c.what << ": a timer's listener is never entered again from inside itself";
    EXPECT_TRUE(TimerSchedule::running(a) && TimerSchedule::running(b)) << c.what;
  }
}

TEST_F(TimerScheduleTest, ANestedListenerMayStopOrDestroyTheTimerWhoseLoopItRunsIn) {
  for (bool destroy : {false, true}) {
    Driver driver;
    TimerSchedule schedule(driver);
    auto* nesting = new ScheduleEntry;
    ScheduleEntry other;
    schedule.set_period(*nesting, 100);
    schedule.set_period(other, 40);
    schedule.start(*nesting);
    schedule.start(other);
    // Kept apart because nesting becomes null when the entry is deleted; the firings are counted
    // by this address.
    const ScheduleEntry* nesting_address = nesting;
    driver.on_fire = [&](ScheduleEntry& fired) {
      // By 1100 other has fired at 1040 and 1080, so the first firing of nesting is the third in
      // the log and runs a loop up to 1200. Inside it other fires at 1120 and stops the timer
      // whose listener is still running.
      if (&fired == nesting && driver.fired.size() < 4) deliver(driver, schedule, driver.clock + 100);
      // The pointer is tested before the state is read, because other goes on firing after the
      // entry is gone.
      if (&fired == &other && nesting && nesting->state == TimerState::Firing) {
        schedule.stop(*nesting);
        if (destroy) {
          delete nesting;
          nesting = nullptr;
        }
      }
    };
    deliver(driver, schedule, 1500);
    size_t nesting_firings = 0;
    for (const Firing& f : driver.fired) nesting_firings += f.entry == nesting_address;
    EXPECT_EQ(1u, nesting_firings) << (destroy ? "destroyed" : "stopped") << " inside its own loop: not again";
    EXPECT_TRUE(TimerSchedule::running(other));
    schedule.stop(other);
    if (nesting) {
      EXPECT_FALSE(TimerSchedule::running(*nesting));
      delete nesting;
    }
    EXPECT_FALSE(driver.armed);
  }
}

// Owners stop their entry before it goes away, from inside a listener too; the
// sanitizers see any later use of a destroyed entry.
enum class Destroys { Itself, TheNextDue, APendingOne, ItselfRestarted };

TEST_F(TimerScheduleTest, ListenersMayDestroyEntriesOfTheCurrentTick) {
  const Destroys cases[] = {Destroys::Itself, Destroys::TheNextDue, Destroys::APendingOne, Destroys::ItselfRestarted};
  for (Destroys what : cases) {
    Driver driver;
    TimerSchedule schedule(driver);
    auto* first = new ScheduleEntry;
    auto* second = new ScheduleEntry;
    auto* third = new ScheduleEntry;
    const ScheduleEntry* second_address = second;
    // Stop comes before delete, so that the schedule holds no pointer to freed memory. The pointer
    // is taken by reference and cleared, so the clean-up at the end can tell what is left.
    auto destroy = [&](ScheduleEntry*& entry) {
      schedule.stop(*entry);
      delete entry;
      entry = nullptr;
    };
    // first is started before second and both are due at 1100, so the listener of first runs while
    // second still waits in the same tick.
    for (ScheduleEntry* e : {first, second}) {
      schedule.set_period(*e, 100);
      schedule.start(*e);
    }
    // third gets a period but is not started here; only the case of the pending entry starts it,
    // from inside the listener.
    schedule.set_period(*third, 10);
    bool acted = false;
    driver.on_fire = [&](ScheduleEntry& fired) {
      if (acted || &fired != first) return;
      acted = true;
      switch (what) {
        case Destroys::Itself: destroy(first); break;
        case Destroys::TheNextDue: destroy(second); break;
        case Destroys::APendingOne:
          schedule.start(*third);
          destroy(third);
          break;
        // The restart puts the entry back into the schedule while it is firing; the stop in
        // destroy has to take it out again before the memory goes.
        case Destroys::ItselfRestarted:
          schedule.start(*first);
          destroy(first);
          break;
      }
    };
    deliver(driver, schedule, 1300);
    size_t firings_of_second = 0;
    for (const Firing& f : driver.fired) firings_of_second += f.entry == second_address;
    // second fires at 1100, 1200 and 1300, unless the listener of first destroyed it before its
    // turn.
    EXPECT_EQ(what == Destroys::TheNextDue ? 0u : 3u, firings_of_second) << "case " << static_cast<int>(what);
    for (ScheduleEntry* e : {first, second, third}) {
      if (e) destroy(e);
    }
    EXPECT_FALSE(driver.armed);
  }
}

TEST_F(TimerScheduleTest, ExtremeTimesSaturateInsteadOfWrapping) {
  constexpr int32_t kLongest = std::numeric_limits<int32_t>::max();
  // The longest period an int32_t can hold. It keeps an entry with an extreme remaining time
  // behind a during both jumps of the clock.
  start(b_, kLongest);
  start(a_, 5);
  driver_.on_fire = [&](ScheduleEntry& fired) {
    if (&fired == &a_ && times_of(a_).size() == 1) driver_.clock += 0x7FFFFFF0u;  // a listener that hangs
  };
  driver_.clock = 1005;
  schedule_.tick();
  ASSERT_EQ(1u, times_of(a_).size());
  EXPECT_EQ(driver_.clock, driver_.deadline) << "the hung listener made a overdue";
  // Together the two jumps make 0xFFFFFFE0 ms, more than a signed 32-bit difference can hold. The
  // lateness must stop at a limit; if it wrapped, a would seem to be due in the future.
  driver_.clock += 0x7FFFFFF0u;  // and the next delivery comes as late again
  schedule_.tick();
  EXPECT_EQ(2u, times_of(a_).size());
  EXPECT_TRUE(driver_.armed);
  // a is due again within its period of 5. The difference is unsigned, so a deadline behind the
  // clock would show as a huge number and fail too.
  EXPECT_LE(driver_.deadline - driver_.clock, 5u);
}

}  // namespace
