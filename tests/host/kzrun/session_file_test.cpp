// The session files of --record and --replay: what a line plays, the lines written for
// each step reading back as the same step, and the words for a line that plays nothing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/kzrun/session_file.h"

namespace {

using kzrun::SessionStep;
using Kind = SessionStep::Kind;

TEST(SessionFile, ReadsHostCallsAndWaits) {
  const std::wstring text =
      L"' The input given to app.vbs\r\n"
      L"\r\n"
      L"WScript.Sleep 120\r\n"
      L"  Host.PointerDown 40, 54  \r\n"
      L"Host.PointerMove -3,7\r\n"
      L"Host.PointerUp 40 , 54\r\n"
      L"rem a note\r\n"
      L"Host.KeyDown 16\r\n"
      L"host.keyup 16\r\n"
      L"Host.PressKey 13\n"
      L"Host.TypeText \"say \"\"hi\"\"\"";
  std::vector<SessionStep> steps;
  ASSERT_EQ(kzrun::read_session(text, &steps), L"");
  const struct {
    Kind kind;
    long first, second;
    const wchar_t* text;
    int line;
  } expected[] = {
      {Kind::wait, 120, 0, L"", 3},       {Kind::pointer_down, 40, 54, L"", 4}, {Kind::pointer_move, -3, 7, L"", 5},
      {Kind::pointer_up, 40, 54, L"", 6}, {Kind::key_down, 16, 0, L"", 8},      {Kind::key_up, 16, 0, L"", 9},
      {Kind::press_key, 13, 0, L"", 10},  {Kind::type_text, 0, 0, L"say \"hi\"", 11},
  };
  ASSERT_EQ(steps.size(), std::size(expected));
  for (size_t i = 0; i < steps.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(steps[i].kind, expected[i].kind);
    EXPECT_EQ(steps[i].first, expected[i].first);
    EXPECT_EQ(steps[i].second, expected[i].second);
    EXPECT_EQ(steps[i].text, expected[i].text);
    EXPECT_EQ(steps[i].line, expected[i].line);
  }
}

TEST(SessionFile, WrittenLinesReadBackAsTheSameSteps) {
  const SessionStep steps[] = {{Kind::wait, 5407},           {Kind::pointer_down, 10, 12}, {Kind::pointer_move, -1, 300},
                               {Kind::pointer_up, 10, 12},   {Kind::key_down, 65},         {Kind::key_up, 65},
                               {Kind::press_key, 27},        {Kind::type_text, 0, 0, L"a \"b\""}};
  for (const SessionStep& step : steps) {
    std::wstring line = kzrun::session_line(step);
    std::vector<SessionStep> read;
    ASSERT_EQ(kzrun::read_session(line, &read), L"") << line;
    ASSERT_EQ(read.size(), 1u);
    EXPECT_EQ(read[0].kind, step.kind) << line;
    EXPECT_EQ(read[0].first, step.first) << line;
    EXPECT_EQ(read[0].second, step.second) << line;
    EXPECT_EQ(read[0].text, step.text) << line;
  }
  EXPECT_EQ(kzrun::session_line({Kind::pointer_down, 40, 54}), L"Host.PointerDown 40, 54");
  EXPECT_EQ(kzrun::session_line({Kind::wait, 120}), L"WScript.Sleep 120");
}

TEST(SessionFile, RefusesALineThatPlaysNothing) {
  const struct {
    const wchar_t* text;
    const wchar_t* line;  // the start of the refusal
  } cases[] = {
      {L"Host.PointerDown 1\r\n", L"line 1: Host.PointerDown 1: a session holds only"},
      {L"Host.PointerDown 1, 2, 3", L"line 1: Host.PointerDown 1, 2, 3:"},
      {L"\r\nHost.KeyDown x", L"line 2: Host.KeyDown x:"},
      {L"Host.KeyDown", L"line 1: Host.KeyDown:"},
      {L"WScript.Sleep -5", L"line 1: WScript.Sleep -5:"},
      {L"WScript.Sleep 1234567890", L"line 1: WScript.Sleep 1234567890:"},
      {L"Host.TypeText \"open", L"line 1: Host.TypeText \"open:"},
      {L"Host.TypeText \"a\" & \"b\"", L"line 1: Host.TypeText \"a\" & \"b\":"},
      {L"Host.PointerDownX 1, 2", L"line 1: Host.PointerDownX 1, 2:"},
      {L"MsgBox 1", L"line 1: MsgBox 1:"},
  };
  for (const auto& c : cases) {
    std::vector<SessionStep> steps;
    std::wstring why = kzrun::read_session(c.text, &steps);
    EXPECT_EQ(why.compare(0, wcslen(c.line), c.line), 0) << std::string(why.begin(), why.end());
  }
}

}  // namespace
