// The entry point of the cross build's test programs: GoogleTest's own, and then a wait
// until every thread of the process has started before the process ends.
//
// Wine 8 kills a process with SIGSEGV when it ends while one of its threads is still being
// set up: the thread takes the termination signal before it can handle one. GoogleTest
// starts a watcher thread of its own at its first test, and a short program on a loaded
// machine can end before that thread has run at all; its tests passed, the run fails.
#include "tests/test_main.h"

#include <windows.h>
#include <tlhelp32.h>
#include <gtest/gtest.h>

namespace {

// The threads that reached the program's thread-attach callback, which each thread runs
// once the system has set it up and before its own code.
constexpr LONG kKeptThreads = 1024;
volatile LONG started_ids[kKeptThreads];
volatile LONG started_count = 0;

void NTAPI on_thread_event(PVOID, DWORD reason, PVOID) {
  if (reason != DLL_THREAD_ATTACH) return;
  LONG slot = InterlockedIncrement(&started_count) - 1;
  if (slot < kKeptThreads) InterlockedExchange(&started_ids[slot], static_cast<LONG>(GetCurrentThreadId()));
}

bool has_started(DWORD thread) {
  LONG count = started_count < kKeptThreads ? started_count : kKeptThreads;
  for (LONG i = 0; i < count; ++i) {
    if (static_cast<DWORD>(started_ids[i]) == thread) return true;
  }
  // Past the table every thread counts as started: the wait below is a courtesy, never a hang.
  return started_count >= kKeptThreads;
}

}  // namespace

namespace kztest {

bool every_thread_started() {
  HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
  if (snapshot == INVALID_HANDLE_VALUE) return true;
  THREADENTRY32 entry{};
  entry.dwSize = sizeof entry;
  bool all = true;
  for (BOOL more = Thread32First(snapshot, &entry); more && all; more = Thread32Next(snapshot, &entry)) {
    if (entry.th32OwnerProcessID == GetCurrentProcessId() && entry.th32ThreadID != GetCurrentThreadId()) {
      all = has_started(entry.th32ThreadID);
    }
  }
  CloseHandle(snapshot);
  return all;
}

// A thread started by a call that skips the attach callbacks never arrives: ten seconds
// then end the wait.
void wait_for_starting_threads() {
  for (int waited = 0; waited < 10000 && !every_thread_started(); ++waited) Sleep(1);
}

}  // namespace kztest

// The callback sits in the program's thread-local storage directory, which the
// run-time's start-up code lists between these section names.
extern "C" {
__attribute__((section(".CRT$XLB"), used)) PIMAGE_TLS_CALLBACK kz_thread_event = on_thread_event;
}

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  int result = RUN_ALL_TESTS();
  kztest::wait_for_starting_threads();
  return result;
}
