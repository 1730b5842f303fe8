// Timers of the module as an application uses them: made by the timer manager or the
// shell, firing through the shell's own loop from the one Win32 thread timer. Times
// are read from the host's clock through the shell; only lower bounds are asserted on
// them (a busy machine makes every firing later, never earlier).
#include <windows.h>
#include <ocidl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <vector>

#include "module/com_object.h"
#include "tests/fault_watch.h"
#include "tests/test_host.h"

namespace kztest {
namespace {

constexpr HRESULT kLoopTerminated = 0x00040064;

class TriggerLog : public ITimerEvents {
 public:
  static constexpr auto& kInterfaces = kz::only_interface<TriggerLog, ITimerEvents>;
  explicit TriggerLog(IShell2* clock) : clock_(clock) {}
  std::vector<LONG> times;         // host milliseconds of each firing
  IUnknown* last_timer = nullptr;  // compared only
  std::function<void(ITimer*)> on_trigger;

  STDMETHODIMP Trigger(ITimer* timer) override {
    LONG now = 0;
    clock_->GetTimeMS(&now);
    times.push_back(now);
    last_timer = identity(timer);
    if (on_trigger) on_trigger(timer);
    return S_OK;
  }
  static IUnknown* identity(IUnknown* object) {
    IUnknown* unknown = nullptr;
    object->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&unknown));
    unknown->Release();
    return unknown;
  }

 private:
  IShell2* clock_;
};

using TriggerSink = kz::Object<TriggerLog, kz::Freed::ByScope>;

class TimerTest : public ModuleTest {
 protected:
  void SetUp() override {
    ModuleTest::SetUp();
    ASSERT_HRESULT_SUCCEEDED(host_.create(L"CShell", shell_.put()));
    ASSERT_HRESULT_SUCCEEDED(shell_->QueryInterface(IID_IEventManager2, events_.put_void()));
    ASSERT_HRESULT_SUCCEEDED(host_.create(L"CTimerManager", manager_.put()));
  }

  LONG now() {
    LONG ms = 0;
    shell_->GetTimeMS(&ms);
    return ms;
  }
  void make(Ref<ITimer>& timer, LONG period, bool running) {
    ASSERT_HRESULT_SUCCEEDED(manager_->CreateTimer(period, running ? VARIANT_TRUE : VARIANT_FALSE, timer.put()));
  }
  static void listen(ITimer* timer, TriggerSink& sink) {
    Ref<IConnectionPointContainer> container;
    ASSERT_HRESULT_SUCCEEDED(timer->QueryInterface(IID_IConnectionPointContainer, container.put_void()));
    Ref<IConnectionPoint> point;
    ASSERT_HRESULT_SUCCEEDED(container->FindConnectionPoint(DIID__ITimerEvents_dispatch, point.put()));
    DWORD cookie = 0;
    ASSERT_HRESULT_SUCCEEDED(point->Advise(&sink, &cookie));
    EXPECT_NE(0u, cookie);
  }
  // Runs the shell's loop until a timer of its own has fired once, ms from now.
  HRESULT run_for(LONG ms) {
    TriggerSink sink(shell_.get());  // outlives the timer that holds it
    Ref<ITimer> watch;
    sink.on_trigger = [&](ITimer* timer) {
      timer->Stop();
      events_->Terminate();
    };
    make(watch, ms, false);
    listen(watch.get(), sink);
    watch->Start();
    return events_->Loop();
  }
  static bool running(ITimer* timer) {
    VARIANT_BOOL value = VARIANT_FALSE;
    EXPECT_HRESULT_SUCCEEDED(timer->get_Running(&value));
    return value == VARIANT_TRUE;
  }
  LONG timer_count() {
    LONG count = -1;
    EXPECT_HRESULT_SUCCEEDED(manager_->get_TimerCount(&count));
    return count;
  }

  Ref<IShell2> shell_;
  Ref<IEventManager2> events_;
  Ref<ITimerManager> manager_;
};

struct DriftCase {
  LONG period;
  LONG run;  // ms
};

TEST_F(TimerTest, FiresThroughTheShellLoopWithoutDrift) {
  // 10 ms is also the shortest interval of a Win32 thread timer.
  for (const DriftCase& c : {DriftCase{10, 2000}, DriftCase{20, 3000}}) {
    SCOPED_TRACE(c.period);
    TriggerSink sink(shell_.get());
    Ref<ITimer> timer;
    make(timer, c.period, false);
    listen(timer.get(), sink);
    const LONG started = now();
    sink.on_trigger = [&](ITimer*) {
      if (sink.times.back() - started >= c.run) events_->Terminate();
    };
    timer->Start();
    EXPECT_EQ(kLoopTerminated, events_->Loop());
    timer->Stop();
    EXPECT_EQ(TriggerSink::identity(timer.get()), sink.last_timer) << "Trigger passes the timer itself";

    const LONG count = static_cast<LONG>(sink.times.size());
    for (LONG n = 1; n <= count; ++n) {
      // The start read the clock at most a millisecond before the timer did.
      ASSERT_GE(sink.times[n - 1] - started, n * c.period - 1) << "firing " << n << " came early";
    }
    // A timer set again for one period after each firing loses every firing's lateness for
    // good (under Wine a 10 ms timer set again fires about every 14 ms); this one keeps to
    // its grid, so its count follows the clock. Only a stall of more than two periods costs
    // a firing, and a loaded machine stalls now and then: a tenth is left for that.
    const LONG elapsed = sink.times.back() - started;
    EXPECT_GE(count, elapsed / c.period * 9 / 10 - 3) << count << " firings in " << elapsed << " ms";
  }
}

enum class InTrigger { Stop, StopAndStart, Start, Period50 };

struct TriggerCase {
  InTrigger action;
  bool fires_again;
  LONG gap;  // at least this many ms from the first firing to the second
};

// The host's millisecond clock may step in ticks of up to this many ms under Wine.
constexpr LONG kClockStep = 16;

TEST_F(TimerTest, StopAndStartInsideTriggerAreKept) {
  // The listener takes longer than a clock step plus a period, so a restart counted from
  // the tick's start (too early) and one counted from the listener's end stay apart.
  constexpr LONG kPeriod = 20, kListenerTakes = 40;
  const TriggerCase cases[] = {
      {InTrigger::Stop, false, 0},
      {InTrigger::StopAndStart, true, kListenerTakes + kPeriod},  // a full period after the listener
      {InTrigger::Start, true, kListenerTakes + kPeriod},
      {InTrigger::Period50, true, kListenerTakes + 50},
  };
  for (const TriggerCase& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.action));
    TriggerSink sink(shell_.get());
    Ref<ITimer> timer;
    make(timer, kPeriod, false);
    listen(timer.get(), sink);
    sink.on_trigger = [&](ITimer* fired) {
      if (sink.times.size() != 1) return;
      Sleep(kListenerTakes);
      switch (c.action) {
        case InTrigger::Stop: fired->Stop(); break;
        case InTrigger::StopAndStart:
          fired->Stop();
          fired->Start();
          break;
        case InTrigger::Start: fired->Start(); break;
        case InTrigger::Period50: fired->put_Period(50); break;
      }
    };
    timer->Start();
    EXPECT_EQ(kLoopTerminated, run_for(300));
    EXPECT_EQ(c.fires_again, running(timer.get()));
    if (!c.fires_again) {
      EXPECT_EQ(1u, sink.times.size());
      continue;
    }
    ASSERT_GE(sink.times.size(), 2u);
    EXPECT_GE(sink.times[1] - sink.times[0], c.gap - kClockStep);
  }
}

TEST_F(TimerTest, ATimerReleasedWhileScheduledNeverFiresAgain) {
  TriggerSink sink(shell_.get());
  {
    Ref<ITimer> timer;
    make(timer, 10, true);
    listen(timer.get(), sink);
    EXPECT_EQ(1, timer_count());
  }
  EXPECT_EQ(0, timer_count());
  EXPECT_EQ(0u, sink.references()) << "the timer let go of its listener";
  EXPECT_EQ(kLoopTerminated, run_for(100));
  EXPECT_TRUE(sink.times.empty());
}

enum class Releases { Timer, TimerAndManager };

TEST_F(TimerTest, AListenerMayReleaseTheLastReferencesInsideTrigger) {
  for (Releases what : {Releases::Timer, Releases::TimerAndManager}) {
    SCOPED_TRACE(static_cast<int>(what));
    TriggerSink sink(shell_.get());
    Ref<ITimer> timer, other;
    make(timer, 10, true);
    make(other, 10, true);  // due in the same tick, after the released one
    listen(timer.get(), sink);
    listen(other.get(), sink);
    sink.on_trigger = [&](ITimer*) {
      if (sink.times.size() != 1) return;
      timer.reset();
      other.reset();
      if (what == Releases::TimerAndManager) manager_.reset();
      events_->Terminate();
    };
    EXPECT_EQ(kLoopTerminated, events_->Loop());
    EXPECT_EQ(1u, sink.times.size()) << "the other timer was released before its turn";
    EXPECT_EQ(0u, sink.references());
    // The thread timer and its callback still work for the manager that follows.
    if (!manager_) {
      ASSERT_HRESULT_SUCCEEDED(host_.create(L"CTimerManager", manager_.put()));
    }
    EXPECT_EQ(0, timer_count());
    EXPECT_EQ(kLoopTerminated, run_for(30));
  }
}

enum class Then { StopsTheLast, StopsOneOfTwo, StartsPeriod0, ReleasesTheLast };

struct ThreadTimerCase {
  Then action;
  bool armed;
};

TEST_F(TimerTest, TheThreadTimerLivesOnlyWhileATimerIsScheduled) {
  constexpr LONG kPeriod = 20;
  const ThreadTimerCase cases[] = {
      {Then::StopsTheLast, false},
      {Then::StopsOneOfTwo, true},
      {Then::StartsPeriod0, false},
      {Then::ReleasesTheLast, false},
  };
  for (const ThreadTimerCase& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.action));
    Ref<ITimer> first, second;
    make(first, kPeriod, true);
    switch (c.action) {
      case Then::StopsTheLast: first->Stop(); break;
      case Then::StopsOneOfTwo:
        make(second, kPeriod * 2, true);
        first->Stop();
        break;
      case Then::StartsPeriod0:
        first->Stop();
        make(second, 0, true);
        break;
      case Then::ReleasesTheLast: first.reset(); break;
    }
    MSG msg;
    while (PeekMessageW(&msg, nullptr, WM_TIMER, WM_TIMER, PM_REMOVE)) {}
    Sleep(kPeriod * 5);
    EXPECT_EQ(c.armed, PeekMessageW(&msg, nullptr, WM_TIMER, WM_TIMER, PM_NOREMOVE) != FALSE);
    if (second) second->Stop();
    if (first) first->Stop();
  }
}

enum class Running { None, TerminatesAfter3, StopsItselfAfter2 };

struct LoopCase {
  Running timer;
  HRESULT result;
  size_t firings;
};

TEST_F(TimerTest, TheShellLoopWaitsForTimersOnlyWhileOneIsScheduled) {
  const LoopCase cases[] = {
      {Running::None, S_FALSE, 0},
      {Running::TerminatesAfter3, kLoopTerminated, 3},
      {Running::StopsItselfAfter2, S_FALSE, 2},  // nothing is left that could make an event
  };
  for (const LoopCase& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.timer));
    TriggerSink sink(shell_.get());
    Ref<ITimer> timer;
    make(timer, 10, false);
    listen(timer.get(), sink);
    sink.on_trigger = [&](ITimer* fired) {
      if (c.timer == Running::TerminatesAfter3 && sink.times.size() == 3) events_->Terminate();
      if (c.timer == Running::StopsItselfAfter2 && sink.times.size() == 2) fired->Stop();
    };
    if (c.timer != Running::None) {
      timer->Start();
    }
    EXPECT_EQ(c.result, events_->Loop());
    EXPECT_EQ(c.firings, sink.times.size());
    timer->Stop();
  }
}

enum class Nested { Iterate, Loop };
enum class Other { RunningBefore, StartedInTheListener, DueInTheSameTick };

struct NestedCase {
  Nested loop;
  Other other;
};

IEventManager2* g_nested_events = nullptr;
bool g_watchdog_fired = false;
void CALLBACK end_nested_loop(HWND, UINT, UINT_PTR, DWORD) {
  g_watchdog_fired = true;
  g_nested_events->Terminate();
}

TEST_F(TimerTest, ALoopRunFromTriggerRunsTheOtherTimers) {
  // An input box opened from a timer's handler runs such a loop, and another timer may be
  // what answers it. The loop ends after three firings of the other timer, or by a watchdog
  // of the system's own timers that does not depend on the module's.
  constexpr size_t kFiringsInside = 3;
  constexpr LONG kDeadline = 8000;
  const NestedCase cases[] = {
      {Nested::Iterate, Other::RunningBefore},
      {Nested::Loop, Other::RunningBefore},
      {Nested::Iterate, Other::StartedInTheListener},
      {Nested::Loop, Other::DueInTheSameTick},
  };
  for (const NestedCase& c : cases) {
    SCOPED_TRACE(testing::Message() << static_cast<int>(c.loop) << " " << static_cast<int>(c.other));
    TriggerSink outer_sink(shell_.get()), other_sink(shell_.get());
    Ref<ITimer> outer, other;
    make(outer, 60, false);
    make(other, c.other == Other::DueInTheSameTick ? 60 : 25, false);
    listen(outer.get(), outer_sink);
    listen(other.get(), other_sink);
    int depth = 0, deepest = 0;
    size_t before = 0, inside = 0;
    g_nested_events = events_.get();
    g_watchdog_fired = false;
    outer_sink.on_trigger = [&](ITimer*) {
      deepest = std::max(deepest, ++depth);
      if (outer_sink.times.size() == 1) {
        if (c.other == Other::StartedInTheListener) other->Start();
        before = other_sink.times.size();
        const LONG started = now();
        UINT_PTR watchdog = SetTimer(nullptr, 0, kDeadline, end_nested_loop);
        if (c.loop == Nested::Loop) {
          events_->Loop();
        } else {
          while (other_sink.times.size() - before < kFiringsInside && now() - started < kDeadline) events_->Iterate(50);
        }
        KillTimer(nullptr, watchdog);
        inside = other_sink.times.size() - before;
        events_->Terminate();  // the outer loop
      }
      --depth;
    };
    other_sink.on_trigger = [&](ITimer*) {
      if (outer_sink.times.size() == 1 && depth == 1 && other_sink.times.size() - before == kFiringsInside) {
        events_->Terminate();  // the nested loop
      }
    };
    outer->Start();
    if (c.other != Other::StartedInTheListener) other->Start();
    EXPECT_EQ(kLoopTerminated, events_->Loop());
    outer->Stop();
    other->Stop();
    EXPECT_FALSE(g_watchdog_fired) << "the nested loop ran no timer";
    EXPECT_GE(inside, kFiringsInside);
    EXPECT_EQ(1, deepest) << "the timer whose handler runs the loop does not fire inside it";
  }
  g_nested_events = nullptr;
}

enum class ReleasedInside { TheNestingTimer, TheFiringTimer, BothAndTheManager };

TEST_F(TimerTest, AHandlerInsideANestedLoopMayReleaseTheTimerWhoseHandlerRunsIt) {
  for (ReleasedInside what :
       {ReleasedInside::TheNestingTimer, ReleasedInside::TheFiringTimer, ReleasedInside::BothAndTheManager}) {
    SCOPED_TRACE(static_cast<int>(what));
    TriggerSink outer_sink(shell_.get()), inner_sink(shell_.get());
    Ref<ITimer> outer, inner;
    make(outer, 30, true);
    make(inner, 20, true);
    listen(outer.get(), outer_sink);
    listen(inner.get(), inner_sink);
    bool released = false;
    inner_sink.on_trigger = [&](ITimer*) {
      if (outer_sink.times.empty() || released) return;
      released = true;
      if (what != ReleasedInside::TheFiringTimer) outer.reset();
      if (what != ReleasedInside::TheNestingTimer) inner.reset();
      if (what == ReleasedInside::BothAndTheManager) manager_.reset();
    };
    outer_sink.on_trigger = [&](ITimer*) {
      if (outer_sink.times.size() != 1) return;
      const LONG started = now();
      while (!released && now() - started < 8000) events_->Iterate(50);
      for (int i = 0; i < 5; ++i) events_->Iterate(10);  // the rest of the loop, after the release
      events_->Terminate();
    };
    {
      FaultWatch watch;
      EXPECT_EQ(kLoopTerminated, events_->Loop());
      EXPECT_EQ(watch.faults(), 0) << "an access violation at " << watch.last_address();
    }
    EXPECT_TRUE(released);
    EXPECT_EQ(1u, outer_sink.times.size());
    // A released timer lets go of its listener; a kept one still holds it.
    EXPECT_EQ(outer ? 1u : 0u, outer_sink.references());
    EXPECT_EQ(inner ? 1u : 0u, inner_sink.references());
    if (!manager_) {
      ASSERT_HRESULT_SUCCEEDED(host_.create(L"CTimerManager", manager_.put()));
    }
    EXPECT_EQ((outer ? 1 : 0) + (inner ? 1 : 0), timer_count());
    if (outer) outer->Stop();
    if (inner) inner->Stop();
  }
}

struct Creation {
  LONG period;
  bool running;
  LONG new_period;  // put after creation when not -1
  LONG period_read;
  bool running_read;
};

TEST_F(TimerTest, PeriodAndStartDecideWhetherATimerRuns) {
  const Creation cases[] = {
      {100, true, -1, 100, true},  {100, false, -1, 100, false},
      {0, true, -1, 0, false},      // a period of 0 is never scheduled
      {-5, true, -1, 0, false},     // a negative period counts as 0
      {100, true, 0, 0, false},     // so does a new period of 0 on a running timer
      {100, false, 50, 50, false},  // a new period does not start a stopped timer
      {100, true, 50, 50, true},   {0, true, 30, 30, false},
  };
  for (const Creation& c : cases) {
    SCOPED_TRACE(testing::Message() << c.period << " " << c.running << " " << c.new_period);
    Ref<ITimer> timer;
    make(timer, c.period, c.running);
    if (c.new_period != -1) {
      EXPECT_HRESULT_SUCCEEDED(timer->put_Period(c.new_period));
    }
    LONG period = -1;
    EXPECT_HRESULT_SUCCEEDED(timer->get_Period(&period));
    EXPECT_EQ(c.period_read, period);
    EXPECT_EQ(c.running_read, running(timer.get()));
  }
}

TEST_F(TimerTest, TheShellMakesStoppedTimersOfTheOneManager) {
  Ref<ITimerManager> again;
  ASSERT_HRESULT_SUCCEEDED(host_.create(L"CTimerManager", again.put()));
  EXPECT_EQ(TriggerSink::identity(manager_.get()), TriggerSink::identity(again.get()));

  Ref<ITimer> timer, kept;
  ASSERT_HRESULT_SUCCEEDED(shell_->CreateTimer(timer.put()));
  make(kept, 50, false);
  EXPECT_EQ(2, timer_count());
  LONG period = -1;
  timer->get_Period(&period);
  EXPECT_EQ(0, period);
  EXPECT_FALSE(running(timer.get()));

  TriggerSink sink(shell_.get());
  listen(timer.get(), sink);
  sink.on_trigger = [&](ITimer* fired) {
    fired->Stop();
    events_->Terminate();
  };
  timer->put_Period(10);
  timer->Start();
  EXPECT_EQ(kLoopTerminated, events_->Loop());
  EXPECT_EQ(1u, sink.times.size());
  timer.reset();
  EXPECT_EQ(1, timer_count());
  EXPECT_EQ(E_POINTER, shell_->CreateTimer(nullptr));
}

}  // namespace
}  // namespace kztest
