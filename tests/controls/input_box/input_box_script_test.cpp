// The input box opened from a script through kzrun, which loads the host's control module
// beside the module, and answered with the Host object's input. The script's own watchdog
// ends a dialog that nothing answered; the process time-out is the last resort.
#include <windows.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/test_process.h"

namespace {

constexpr DWORD kProcessTimeoutMs = 60000;

struct Row {
  const char* what;
  std::vector<std::wstring> arguments;  // answer, typed text, default text, where it is opened from
  const char* output;
};

TEST(InputBoxScript, TheAnswerDecidesWhatTheScriptGets) {
  const Row rows[] = {
      {"Ok returns what was typed", {L"ok", L"Ada 7"}, "[Ada 7] String\n"},
      {"Ok keeps the default", {L"ok", L"", L"Anna"}, "[Anna] String\n"},
      {"Cancel returns empty", {L"cancel", L"xyz", L"Anna"}, "[] String\n"},
      {"the close box returns empty", {L"close", L"xyz", L"Anna"}, "[] String\n"},
      {"a dialog nothing answers ends by the watchdog, as Cancel", {L"none", L"", L"Anna"}, "watchdog\n[] String\n"},
      // The dialog's loop runs inside the opening timer's handler, and the other timer still answers.
      {"opened from a timer, answered by another", {L"ok", L"Ada 7", L"", L"timer"}, "[Ada 7] String\n"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    std::wstring command = kztest::quoted(kztest::program_folder() + L"kzrun.exe") + L" " +
                           kztest::quoted(kztest::source_path(L"tests/controls/input_box/scripts/answer.vbs"));
    for (const std::wstring& argument : row.arguments) command += L" " + kztest::quoted(argument);
    kztest::ProcessResult result = kztest::run_process(command, kztest::ErrorStream::Apart, kProcessTimeoutMs);
    ASSERT_TRUE(result.finished) << "the script did not finish";
    EXPECT_EQ(result.exit_code, 0u) << result.errors;
    EXPECT_EQ(result.output, row.output);
    EXPECT_EQ(result.errors, "");
  }
}

}  // namespace
