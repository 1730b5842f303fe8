/*
 * Leaves the exit code as a line of decimal text in a file, replacing what was there, and gives up
 * silently when it cannot, so the run's own result is unaffected.
 */
#include "host/kzrun/run_verdict.h"

#include <windows.h>
#include <string>

namespace kzrun {

void report_verdict(int exit_code) {
  WCHAR path[MAX_PATH];
  DWORD chars = GetEnvironmentVariableW(L"KZRUN_VERDICT", path, MAX_PATH);
  // 0 means unset or empty; a value too long for path gives the size needed instead.
  if (chars == 0 || chars >= MAX_PATH) return;
  HANDLE file = CreateFileW(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return;
  std::string text = std::to_string(exit_code) + "\n";
  DWORD written = 0;
  WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
  CloseHandle(file);
}

}  // namespace kzrun
