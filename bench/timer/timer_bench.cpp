// How closely a 10 ms timer keeps to n x period over many periods: the module's timer
// through the shell's loop against bare Win32 thread-timer loops in the same run. All
// times come from the performance counter.
#include <windows.h>
#include <ocidl.h>

#include <cmath>
#include <cstdio>
#include <vector>

#include "module/com_object.h"
#include "tests/test_host.h"

namespace {

double now_ms() {
  static LARGE_INTEGER frequency = [] {
    LARGE_INTEGER f;
    QueryPerformanceFrequency(&f);
    return f;
  }();
  LARGE_INTEGER counter;
  QueryPerformanceCounter(&counter);
  return double(counter.QuadPart) * 1000.0 / double(frequency.QuadPart);
}

struct Run {
  double started = 0;
  std::vector<double> times;
};

double deviation(const std::vector<double>& values) {
  double mean = 0, squares = 0;
  for (double v : values) mean += v;
  mean /= double(values.size());
  for (double v : values) squares += (v - mean) * (v - mean);
  return std::sqrt(squares / double(values.size()));
}

// Two jitters: of the intervals between firings, and of each firing's lateness against
// the moment it was due. The second is the one to compare across loops: a timer that keeps
// to its grid makes up a late firing with a short interval after it, so its intervals
// spread about twice as much (in variance) as its firings do, while a timer set again at
// each firing is due one period after the last firing and its lateness is its interval.
// rearmed: each firing is due one period after the one before; otherwise on the grid of
// the start plus whole periods (the slot nearest the firing, since a periodic thread
// timer may skip one).
void report(const char* name, const Run& run, int period, bool rearmed) {
  size_t n = run.times.size();
  if (n < 2) {
    std::printf("%-40s no firings\n", name);
    return;
  }
  std::vector<double> intervals, lateness;
  for (size_t i = 1; i < n; ++i) intervals.push_back(run.times[i] - run.times[i - 1]);
  for (size_t i = 0; i < n; ++i) {
    const double since = run.times[i] - run.started;
    double due;
    if (rearmed) {
      due = (i ? run.times[i - 1] : run.started) + period;
    } else {
      const double slot = std::round(since / period);
      due = run.started + period * (slot < 1 ? 1 : slot);
    }
    lateness.push_back(run.times[i] - due);
  }
  double mean = 0;
  for (double v : intervals) mean += v;
  mean /= double(intervals.size());
  double last_drift = run.times[n - 1] - run.started - double(n) * period;
  std::printf(
      "%-40s %zu firings  drift of the last %8.1f ms  mean interval %6.2f ms  jitter: intervals %5.2f ms, firings "
      "%5.2f ms\n",
      name, n, last_drift, mean, deviation(intervals), deviation(lateness));
}

Run* g_bare = nullptr;
int g_period = 0;
size_t g_wanted = 0;
UINT_PTR g_bare_id = 0;
bool g_rearm = false;

void CALLBACK bare_timer(HWND, UINT, UINT_PTR, DWORD) {
  g_bare->times.push_back(now_ms());
  if (g_bare->times.size() >= g_wanted) {
    KillTimer(nullptr, g_bare_id);
    g_bare_id = 0;
    PostQuitMessage(0);
  } else if (g_rearm) {
    KillTimer(nullptr, g_bare_id);
    g_bare_id = SetTimer(nullptr, 0, g_period, bare_timer);
  }
}

Run bare_loop(int period, size_t wanted, bool rearm) {
  Run run;
  g_bare = &run;
  g_period = period;
  g_wanted = wanted;
  g_rearm = rearm;
  run.started = now_ms();
  g_bare_id = SetTimer(nullptr, 0, period, bare_timer);
  MSG msg;
  while (GetMessageW(&msg, nullptr, 0, 0) > 0) DispatchMessageW(&msg);
  return run;
}

class FiringTimes : public ITimerEvents {
 public:
  static constexpr auto& kInterfaces = kz::only_interface<FiringTimes, ITimerEvents>;
  FiringTimes(Run& run, IEventManager2* events, size_t wanted) : run_(run), events_(events), wanted_(wanted) {}
  STDMETHODIMP Trigger(ITimer* timer) override {
    run_.times.push_back(now_ms());
    if (run_.times.size() >= wanted_) {
      timer->Stop();
      events_->Terminate();
    }
    return S_OK;
  }

 private:
  Run& run_;
  IEventManager2* events_;
  size_t wanted_;
};

using Recorder = kz::Object<FiringTimes, kz::Freed::ByScope>;

Run module_loop(kztest::ModuleHost& host, int period, size_t wanted) {
  Run run;
  kztest::Ref<IShell2> shell;
  kztest::Ref<IEventManager2> events;
  kztest::Ref<ITimer> timer;
  if (FAILED(host.create(L"CShell", shell.put())) ||
      FAILED(shell->QueryInterface(IID_IEventManager2, events.put_void())) || FAILED(shell->CreateTimer(timer.put()))) {
    return run;
  }
  Recorder recorder(run, events.get(), wanted);
  kztest::Ref<IConnectionPointContainer> container;
  kztest::Ref<IConnectionPoint> point;
  DWORD cookie = 0;
  timer->QueryInterface(IID_IConnectionPointContainer, container.put_void());
  container->FindConnectionPoint(DIID__ITimerEvents_dispatch, point.put());
  point->Advise(&recorder, &cookie);
  timer->put_Period(period);
  run.started = now_ms();
  timer->Start();
  events->Loop();
  point->Unadvise(cookie);
  return run;
}

}  // namespace

int main(int argc, char** argv) {
  CoInitialize(nullptr);
  const size_t wanted = argc > 1 ? static_cast<size_t>(std::atoi(argv[1])) : 1000;
  {
    kztest::ModuleHost host;
    if (FAILED(host.status())) {
      std::printf("cannot load the module\n");
      return 1;
    }
    for (int period : {10, 20, 50}) {
      std::printf("period %d ms, %zu periods\n", period, wanted);
      report("  module timer through the shell's loop", module_loop(host, period, wanted), period, false);
      report("  bare thread timer, re-armed each firing", bare_loop(period, wanted, true), period, true);
      report("  bare thread timer, periodic", bare_loop(period, wanted, false), period, false);
    }
  }
  CoUninitialize();
  return 0;
}
