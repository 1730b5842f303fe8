#pragma once
// Timing for benches that compare the module's way of doing some work with a bare loop
// doing the same work in the same run: each row runs five times, the two interleaved,
// and reports the mean times and the median ratio (with its range). Engines' benches
// also build natively, where there is no GDI to flush.
#ifdef _WIN32
#include <windows.h>
#endif
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>

namespace kzbench {

inline double seconds(int rounds, const std::function<void()>& work) {
#ifdef _WIN32
  LARGE_INTEGER frequency, start, end;
  QueryPerformanceFrequency(&frequency);
  QueryPerformanceCounter(&start);
  for (int i = 0; i < rounds; ++i) work();
  GdiFlush();  // drawing that GDI batched counts in the round that asked for it
  QueryPerformanceCounter(&end);
  return double(end.QuadPart - start.QuadPart) / double(frequency.QuadPart);
#else
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < rounds; ++i) work();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
#endif
}

constexpr int kRuns = 5;

// What a row printed: the mean time of each side (in its unit) and the median ratio with its range.
struct Ratio {
  double ours_mean, bare_mean, median, low, high;
};

// One row: the mean of each side in unit, and the median ratio with its range.
inline Ratio print_row(const char* name, const char* ours_name, double ours_mean, const char* bare_name,
                       double bare_mean, const char* unit, double (&ratios)[kRuns]) {
  std::sort(ratios, ratios + kRuns);
  std::printf("%-46s %s %9.2f %s  %s %9.2f %s  ratio %5.2f (%4.2f-%4.2f)\n", name, ours_name, ours_mean, unit,
              bare_name, bare_mean, unit, ratios[kRuns / 2], ratios[0], ratios[kRuns - 1]);
  return {ours_mean, bare_mean, ratios[kRuns / 2], ratios[0], ratios[kRuns - 1]};
}

// ours and bare name the two columns ("canvas" and "gdi", "shell" and "bare").
inline Ratio report_ratio(const char* name, int rounds, const char* ours_name, const std::function<void()>& ours,
                          const char* bare_name, const std::function<void()>& bare) {
  double ratios[kRuns], ours_total = 0, bare_total = 0;
  for (int run = 0; run < kRuns; ++run) {
    double a = seconds(rounds, ours), b = seconds(rounds, bare);
    ratios[run] = a / b;
    ours_total += a;
    bare_total += b;
  }
  return print_row(name, ours_name, ours_total * 1e6 / rounds / kRuns, bare_name, bare_total * 1e6 / rounds / kRuns,
                   "us", ratios);
}

// For work that times itself because its set-up must not count (a peer to connect to):
// each side returns the time of one run in unit (milliseconds unless told).
inline Ratio report_timed_ratio(const char* name, const char* ours_name, const std::function<double()>& ours,
                                const char* bare_name, const std::function<double()>& bare, const char* unit = "ms") {
  double ratios[kRuns], ours_total = 0, bare_total = 0;
  for (int run = 0; run < kRuns; ++run) {
    double a = ours(), b = bare();
    ratios[run] = a / b;
    ours_total += a;
    bare_total += b;
  }
  return print_row(name, ours_name, ours_total / kRuns, bare_name, bare_total / kRuns, unit, ratios);
}

}  // namespace kzbench
