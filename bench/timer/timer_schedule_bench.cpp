// The schedule's cost with 10,000 timers: starting them (a walk of the delta list each)
// and ticking through their firings, against an ordered multimap doing the same work.
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <map>
#include <random>
#include <vector>

#include "shell/timer/timer_schedule.h"

namespace {

// Simulated time for the schedule: clock moves only when main sets it to the armed deadline, so no
// real waiting enters the figures. Firing just counts, which keeps callback work out of the tick
// time.
class Clock : public kz::ScheduleDriver {
 public:
  uint32_t clock = 0;
  uint32_t deadline = 0;
  bool armed = false;
  uint64_t fired = 0;
  uint32_t now() override { return clock; }
  void arm(int32_t delay) override {
    armed = true;
    deadline = clock + static_cast<uint32_t>(delay);
  }
  void wake_within(int32_t delay) override {
    // The wrapped difference read as signed is the time left, even when deadline has passed 2^32.
    // At clock 100 with deadline 150, a delay of 20 re-arms for 120, while 80 leaves 150 alone.
    if (!armed || static_cast<int32_t>(deadline - clock) > delay) arm(delay);
  }
  void disarm() override { armed = false; }
  void fire(kz::ScheduleEntry&) override { ++fired; }
};

double seconds_since(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

int main() {
  constexpr int kTimers = 10000;
  constexpr uint32_t kRunMs = 10000;
  // The fixed seed repeats the same periods on each run of a build, and both sides use them.
  std::mt19937 random(7);
  std::uniform_int_distribution<int32_t> periods(10, 1000);
  std::vector<int32_t> period(kTimers);
  for (int32_t& p : period) p = periods(random);

  // The schedule.
  Clock clock;
  kz::TimerSchedule schedule(clock);
  std::vector<kz::ScheduleEntry> entries(kTimers);
  auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < kTimers; ++i) {
    schedule.set_period(entries[i], period[i]);
    schedule.start(entries[i]);
  }
  double insert_ours = seconds_since(start);
  start = std::chrono::steady_clock::now();
  // Jumps from deadline to deadline, skipping idle milliseconds; one falling exactly on kRunMs
  // still runs.
  while (clock.armed && clock.deadline <= kRunMs) {
    clock.clock = clock.deadline;
    schedule.tick();
  }
  double tick_ours = seconds_since(start);
  uint64_t fired_ours = clock.fired;

  // The same due times in an ordered multimap.
  std::multimap<uint64_t, int> due;
  start = std::chrono::steady_clock::now();
  // Simulated time starts at 0, so a timer's first due time equals its period.
  for (int i = 0; i < kTimers; ++i) due.emplace(static_cast<uint64_t>(period[i]), i);
  double insert_map = seconds_since(start);
  start = std::chrono::steady_clock::now();
  uint64_t fired_map = 0;
  while (!due.empty() && due.begin()->first <= kRunMs) {
    auto first = due.begin();
    // Time and index are copied out first because erase invalidates the iterator. Each firing goes
    // back one period later, so the map keeps its size: a period of 250 fires at 250, 500 and so
    // on to 10000, 40 times.
    uint64_t at = first->first;
    int i = first->second;
    due.erase(first);
    ++fired_map;
    due.emplace(at + static_cast<uint64_t>(period[i]), i);
  }
  double tick_map = seconds_since(start);

  std::printf("%d timers: start all  schedule %8.3f ms  multimap %8.3f ms  ratio %6.2f\n", kTimers, insert_ours * 1000,
              insert_map * 1000, insert_ours / insert_map);
  std::printf("%llu firings over %u ms: schedule %8.3f ms  multimap %8.3f ms (%llu firings)  ratio %6.2f\n",
              static_cast<unsigned long long>(fired_ours), kRunMs, tick_ours * 1000, tick_map * 1000,
              static_cast<unsigned long long>(fired_map), tick_ours / tick_map);
  std::printf("per firing: schedule %.3f us\n", tick_ours * 1e6 / double(fired_ours));
  // Entries are declared after the schedule and so destroyed before it; stopping them here happens
  // while both still exist.
  for (auto& e : entries) schedule.stop(e);
  return 0;
}
