// A program that crashes under the test wrapper ends at once, with a non-zero status and the
// fault's address on its error output, instead of waiting for someone to answer the debugger.
#include <windows.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "tests/test_process.h"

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

// The bounds of this program's image, where the second process (the same program, loaded at
// the same base) faults.
bool inside_own_image(uintptr_t address) {
  auto base = reinterpret_cast<uintptr_t>(GetModuleHandleW(nullptr));
  auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
  auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
  return address >= base && address < base + nt->OptionalHeader.SizeOfImage;
}

TEST(CrashExit, ACrashEndsTheProgramAtOnceWithAFailureAndTheFaultsAddress) {
  WCHAR path[MAX_PATH];
  GetModuleFileNameW(nullptr, path, MAX_PATH);
  // A debugger that waits for an answer keeps the program for a minute or more.
  kztest::ProcessResult crashed =
      kztest::run_process(kztest::quoted(path) + L" " + kCrashSwitch, kztest::ErrorStream::WithOutput, 30000);
  ASSERT_TRUE(crashed.started);
  EXPECT_TRUE(crashed.finished) << "the crashed program was still running after 30 s";
  EXPECT_NE(crashed.exit_code, 0u);
  // The debugger's report: "page fault on read access to 0x00000000 in 32-bit code
  // (0x004ef277)", the null read and the instruction that made it.
  const std::string kRead = "read access to 0x00000000", kAt = "(0x";
  size_t read = crashed.output.find(kRead);
  ASSERT_NE(read, std::string::npos) << "no report of the null read in:\n" << crashed.output;
  size_t at = crashed.output.find(kAt, read);
  ASSERT_NE(at, std::string::npos) << "no fault address in:\n" << crashed.output;
  const char* digits = crashed.output.c_str() + at + kAt.size();
  char* end = nullptr;
  uintptr_t address = std::strtoul(digits, &end, 16);
  ASSERT_NE(end, digits) << "no fault address in:\n" << crashed.output;
  EXPECT_TRUE(inside_own_image(address)) << std::hex << address << " is not in the program's code";
}

}  // namespace
