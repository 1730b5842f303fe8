// A program that crashes under the test wrapper ends at once, with a non-zero status,
// instead of waiting for someone to answer the debugger.
#include <windows.h>
#include <gtest/gtest.h>

#include <string>

namespace {

constexpr WCHAR kCrashSwitch[] = L"--kz-crash-now";

// Started as a second process: reads through a null pointer.
const bool g_crash_process = [] {
  if (wcsstr(GetCommandLineW(), kCrashSwitch)) {
    volatile int* nothing = nullptr;
    ExitProcess(static_cast<UINT>(*nothing));
  }
  return false;
}();

TEST(CrashExit, ACrashEndsTheProgramAtOnceWithAFailure) {
  WCHAR path[MAX_PATH];
  GetModuleFileNameW(nullptr, path, MAX_PATH);
  std::wstring command = std::wstring(L"\"") + path + L"\" " + kCrashSwitch;
  STARTUPINFOW si{};
  si.cb = sizeof si;
  PROCESS_INFORMATION process{};
  ASSERT_TRUE(CreateProcessW(nullptr, &command[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &process));
  // A debugger that waits for an answer keeps the program for a minute or more.
  DWORD waited = WaitForSingleObject(process.hProcess, 30000);
  if (waited != WAIT_OBJECT_0) TerminateProcess(process.hProcess, 1);
  DWORD status = 0;
  GetExitCodeProcess(process.hProcess, &status);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  EXPECT_EQ(waited, WAIT_OBJECT_0) << "the crashed program was still running after 30 s";
  EXPECT_NE(status, 0u);
}

}  // namespace
