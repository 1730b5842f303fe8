// kzrun --replay: a session's input reaches the application while its own loop runs, in
// order, one input a turn; what cannot be played fails the run with the line it stopped at.
#include <windows.h>
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "tests/host/kzrun/script_process.h"

namespace kztest {
namespace {

std::string narrow(const std::wstring& text) { return std::string(text.begin(), text.end()); }

std::wstring session_file(const wchar_t* name, const std::string& text) {
  WCHAR temp[MAX_PATH];
  GetTempPathW(MAX_PATH, temp);
  std::wstring path = std::wstring(temp) + name;
  std::ofstream(narrow(path), std::ios::binary) << text;
  return path;
}

// Shift held across a key makes a capital; typed text and pointer input arrive in order.
const char* const kTyping =
    "' a hand-written session\r\n"
    "WScript.Sleep 50\r\nHost.PointerDown 10, 12\r\nHost.PointerUp 10, 12\r\n"
    "Host.KeyDown 16\r\nHost.KeyDown 65\r\nHost.KeyUp 65\r\nHost.KeyUp 16\r\nHost.PressKey 66\r\n"
    "Host.TypeText \"c\"\"d\"\r\nHost.PressKey 27\r\n";

struct SessionCase {
  const char* what;
  std::string session;
  std::vector<std::wstring> arguments;  // of the application
  unsigned long exit_code;
  std::string output;
  std::string error;  // the start of standard error; empty: none
};

TEST(Replay, PlaysTheSessionIntoTheRunningApplication) {
  const SessionCase cases[] = {
      {"typing", kTyping, {}, 0, "down 10 12\nup 10 12\ntyped Abc\"d\n", ""},
      {"a release after the end is no loss", "Host.KeyDown 27\r\nHost.KeyUp 27\r\n", {}, 0, "typed \n", ""},
      {"a press after the end", "Host.PressKey 27\r\nWScript.Sleep 10\r\nHost.TypeText \"late\"\r\n", {}, 1,
       "typed \n", "kzrun: --replay: the application ended before "},
      // The handler destroys the frame that the rest of the session is for.
      {"the frame gone under the session", "Host.KeyDown 27\r\nHost.PointerDown 1, 1\r\n", {L"close"}, 1, "typed \n",
       "kzrun: --replay: "},
      {"a line that plays nothing", "Host.PressKey 27\r\nMsgBox 1\r\n", {}, 1, "", "kzrun: --replay: "},
  };
  for (const SessionCase& c : cases) {
    SCOPED_TRACE(c.what);
    std::wstring session = session_file(L"kz_replay_session.vbs", c.session);
    std::vector<std::wstring> arguments = {L"--replay", session};
    arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
    ScriptResult run = run_script(L"session_app.vbs", arguments);
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.exit_code, c.exit_code) << run.errors;
    EXPECT_EQ(run.output, c.output);
    if (c.error.empty()) {
      EXPECT_EQ(run.errors, "");
    } else {
      EXPECT_EQ(run.errors.compare(0, c.error.size(), c.error), 0) << run.errors;
    }
  }
}

TEST(Replay, NamesTheLineThatCannotBePlayed) {
  std::wstring session = session_file(L"kz_replay_broken.vbs", "Host.PressKey 27\r\nHost.KeyDown\r\n");
  ScriptResult run = run_script(L"session_app.vbs", {L"--replay", session});
  EXPECT_EQ(run.exit_code, 1u);
  EXPECT_EQ(run.errors.find("kzrun: --replay: " + narrow(session) + " line 2: Host.KeyDown: a session holds only"), 0u)
      << run.errors;
  ScriptResult missing = run_script(L"session_app.vbs", {L"--replay", session + L".none"});
  EXPECT_EQ(missing.exit_code, 1u);
  EXPECT_NE(missing.errors.find("cannot read the script"), std::string::npos) << missing.errors;
}

// The frame destroyed by the handler of the session's own input, with the session's next
// step already due: no freed block is touched (host_kzrun_heap_checked_test runs it under
// the heap's checking, counting the faults the system swallowed).
TEST(Replay, AFrameDestroyedByItsHandlerUnderHeapChecking) {
  std::wstring session = session_file(L"kz_replay_close.vbs", "Host.KeyDown 27\r\nHost.KeyUp 27\r\nHost.KeyDown 65\r\n");
  ScriptResult run = run_script(L"session_app.vbs", {L"--replay", session, L"close"});
  ASSERT_TRUE(run.finished);
  EXPECT_EQ(run.exit_code, 1u) << run.errors;
  EXPECT_EQ(run.errors.find("kzrun: --replay: the application ended before "), 0u) << run.errors;
}

}  // namespace
}  // namespace kztest
