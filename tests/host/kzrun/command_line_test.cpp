// How the runner reads its command line: what it runs, when it shows its help, and
// the words for each way the command line can be wrong.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/kzrun/script_command.h"

namespace {

using Request = kzrun::ScriptCommand::Request;

// One command line and what the parse must give. Rows are aggregates that may stop early: a row
// without the last two values expects no style and no time-out, so a new field belongs at the end
// with a default. Only Run rows have every field but the mistake compared; Mistake rows have just
// the message compared, and Help and Styles rows just the request.
struct Case {
  const char* label;
  std::vector<std::wstring> arguments;  // after the program's name
  Request request;
  std::wstring script;
  std::vector<std::wstring> script_arguments;
  std::wstring capture;
  // Matched anywhere in the message, so a row can give only the words that matter to it, as
  // "--timeout needs" does.
  std::wstring mistake;  // a part of the message
  // The code of the look, whether it was given by name or by number: palm is 300, UIQ in capitals
  // is 700, and "7" stays 7. -1 means that no --style was given.
  long style = -1;
  // In seconds. 0 is expected both without --timeout and for "--timeout 0", so the two are the
  // same to a caller.
  unsigned long timeout = 0;
};

// Rows next to each other mark the limits: a time-out of 999999 runs and 1000000 is a mistake, a
// style code of 800 runs and 1000 is a mistake. Options are taken on either side of the script
// until "--", after which even --help is the script's own argument.
const Case kCases[] = {
    {"a script", {L"app.vbs"}, Request::Run, L"app.vbs", {}, L"", L""},
    {"arguments after the script",
     {L"app.vbs", L"a", L"-x", L"--y"},
     Request::Run,
     L"app.vbs",
     {L"a", L"-x", L"--y"},
     L"",
     L""},
    {"capture before", {L"--capture", L"out.bmp", L"app.vbs", L"1"}, Request::Run, L"app.vbs", {L"1"}, L"out.bmp", L""},
    {"capture after", {L"app.vbs", L"1", L"--capture", L"out.bmp"}, Request::Run, L"app.vbs", {L"1"}, L"out.bmp", L""},
    {"everything after --",
     {L"app.vbs", L"--", L"--capture", L"--help"},
     Request::Run,
     L"app.vbs",
     {L"--capture", L"--help"},
     L"",
     L""},
    {"-- before the script", {L"--", L"--odd.vbs"}, Request::Run, L"--odd.vbs", {}, L"", L""},
    {"help", {L"--help"}, Request::Help, L"", {}, L"", L""},
    {"short help", {L"-h"}, Request::Help, L"", {}, L"", L""},
    {"windows help", {L"/?"}, Request::Help, L"", {}, L"", L""},
    {"help after the script", {L"app.vbs", L"--help"}, Request::Help, L"", {}, L"", L""},
    {"nothing", {}, Request::Mistake, L"", {}, L"", L"no script to run"},
    {"only arguments after --", {L"--"}, Request::Mistake, L"", {}, L"", L"no script to run"},
    {"unknown option", {L"--bogus", L"app.vbs"}, Request::Mistake, L"", {}, L"", L"unknown option --bogus"},
    {"unknown short option", {L"-v", L"app.vbs"}, Request::Mistake, L"", {}, L"", L"unknown option -v"},
    {"capture without its file",
     {L"app.vbs", L"--capture"},
     Request::Mistake,
     L"",
     {},
     L"",
     L"--capture needs the file name"},
    {"capture before --",
     {L"app.vbs", L"--capture", L"--"},
     Request::Mistake,
     L"",
     {},
     L"",
     L"--capture needs the file name"},
    {"a look by name", {L"--style", L"palm", L"app.vbs"}, Request::Run, L"app.vbs", {}, L"", L"", 300},
    {"a look in capitals, after the script", {L"app.vbs", L"--style", L"UIQ"}, Request::Run, L"app.vbs", {}, L"", L"", 700},
    {"the fifth look", {L"--style", L"800", L"app.vbs"}, Request::Run, L"app.vbs", {}, L"", L"", 800},
    {"a style code", {L"--style", L"7", L"app.vbs"}, Request::Run, L"app.vbs", {}, L"", L"", 7},
    {"an unknown style",
     {L"--style", L"pam", L"app.vbs"},
     Request::Mistake,
     L"",
     {},
     L"",
     L"unknown style pam; the styles are desktop, palm, series80, series60, uiq, 800, or a display style code of up "
     L"to three digits"},
    {"a code longer than the module reads", {L"--style", L"1000", L"app.vbs"}, Request::Mistake, L"", {}, L"",
     L"unknown style 1000"},
    {"a negative code", {L"--style", L"-3", L"app.vbs"}, Request::Mistake, L"", {}, L"", L"unknown style -3"},
    {"--style without its look", {L"app.vbs", L"--style"}, Request::Mistake, L"", {}, L"",
     L"--style needs the name of a look"},
    {"--expect-capture without its picture", {L"app.vbs", L"--expect-capture"}, Request::Mistake, L"", {}, L"",
     L"--expect-capture needs the golden picture"},
    {"the looks", {L"--styles"}, Request::Styles, L"", {}, L"", L""},
    {"capture that took the script",
     {L"--capture", L"app.vbs"},
     Request::Mistake,
     L"",
     {},
     L"",
     L"--capture took app.vbs for the picture's file name"},
    {"time-out before", {L"--timeout", L"5", L"app.vbs"}, Request::Run, L"app.vbs", {}, L"", L"", -1, 5},
    {"time-out after, six digits", {L"app.vbs", L"--timeout", L"999999"}, Request::Run, L"app.vbs", {}, L"", L"", -1,
     999999},
    {"time-out of none", {L"app.vbs", L"--timeout", L"0"}, Request::Run, L"app.vbs", {}, L"", L"", -1, 0},
    {"time-out after --", {L"app.vbs", L"--", L"--timeout", L"5"}, Request::Run, L"app.vbs", {L"--timeout", L"5"},
     L"", L""},
    {"time-out without its number", {L"app.vbs", L"--timeout"}, Request::Mistake, L"", {}, L"", L"--timeout needs"},
    {"time-out that is no number", {L"--timeout", L"soon", L"app.vbs"}, Request::Mistake, L"", {}, L"",
     L"--timeout needs a number of seconds"},
    {"negative time-out", {L"--timeout", L"-3", L"app.vbs"}, Request::Mistake, L"", {}, L"", L"--timeout needs"},
    // Milliseconds of seven digits' seconds would not fit a wait.
    {"time-out too long", {L"--timeout", L"1000000", L"app.vbs"}, Request::Mistake, L"", {}, L"", L"--timeout needs"},
};

TEST(CommandLine, WhatTheRunnerIsAskedToDo) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.label);
    // The parser expects the program's name first, as in a process's own argument list, so the
    // row's arguments start at index 1.
    std::vector<std::wstring> argv = {L"kzrun.exe"};
    argv.insert(argv.end(), c.arguments.begin(), c.arguments.end());
    kzrun::ScriptCommand command;
    Request request = command.parse(argv);
    // The values checked below depend on the kind of request, so a wrong kind ends the test here
    // and the rows after it are not tried; the trace gives the label of the row that failed.
    ASSERT_EQ(c.request, request);
    if (request == Request::Run) {
      EXPECT_EQ(c.script, command.path());
      EXPECT_EQ(c.script_arguments, command.arguments());
      EXPECT_EQ(c.capture, command.capture_path());
      EXPECT_EQ(c.timeout, command.timeout_seconds());
      // No script in the table has a folder in front of it, so the name and the path are expected
      // to be the same text.
      EXPECT_EQ(c.script, command.name());
      EXPECT_EQ(c.style, command.style());
    } else if (request == Request::Mistake) {
      EXPECT_NE(std::wstring::npos, command.mistake().find(c.mistake));
    }
  }
}

// Checks the help by its parts and not as a whole, so its wording may change as long as it opens
// with the usage and still mentions each of these.
TEST(CommandLine, HelpNamesEveryOptionAndTheExitCodes) {
  std::wstring help = kzrun::ScriptCommand::help();
  // Position 0 means that the help begins with the usage; finding it further on would fail.
  EXPECT_EQ(0u, help.find(kzrun::ScriptCommand::usage())) << "the help starts with the usage";
  for (const wchar_t* part :
       {L"--capture FILE.bmp", L"--expect-capture GOLDEN.bmp", L"--style NAME", L"--styles", L"--help, -h, /?", L"  --  ", L"WScript.Arguments", L"Exit code", L"./kz run"})
    EXPECT_NE(std::wstring::npos, help.find(part));
}

}  // namespace
