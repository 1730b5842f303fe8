// The wait at the end of every test program: a thread counts as started once the system
// has set it up and it runs its own code, not before.
#include <windows.h>
#include <gtest/gtest.h>

#include "tests/test_main.h"

namespace kztest {
namespace {

DWORD WINAPI wait_for_release(void* release) {
  WaitForSingleObject(static_cast<HANDLE>(release), INFINITE);
  return 0;
}

TEST(ThreadStarts, AThreadCountsAsStartedOnceItRuns) {
  wait_for_starting_threads();  // the test framework's own thread
  ASSERT_TRUE(every_thread_started());
  HANDLE release = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  HANDLE thread = CreateThread(nullptr, 0, wait_for_release, release, CREATE_SUSPENDED, nullptr);
  ASSERT_NE(thread, nullptr);
  EXPECT_FALSE(every_thread_started()) << "a thread held before its start";
  ResumeThread(thread);
  wait_for_starting_threads();
  EXPECT_TRUE(every_thread_started()) << "a resumed thread";
  SetEvent(release);
  WaitForSingleObject(thread, INFINITE);
  CloseHandle(thread);
  CloseHandle(release);
  EXPECT_TRUE(every_thread_started()) << "after it ended";
}

}  // namespace
}  // namespace kztest
