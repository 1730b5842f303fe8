#pragma once
// How the runner tells a wrapper that it ended its run itself: its exit code, written as
// its last act to the file that KZRUN_VERDICT names. A wrapper that finds no verdict knows
// that the runner died (a Wine process whose wineserver goes away ends with status 0).
namespace kzrun {

void report_verdict(int exit_code);

}  // namespace kzrun
