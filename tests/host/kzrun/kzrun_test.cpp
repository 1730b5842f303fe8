// The script runner as an application sees it: real VBScript against kzrun.exe,
// checked by what the process writes and how it exits.
#include <windows.h>
#include <gtest/gtest.h>
#include <algorithm>

#include "tests/host/kzrun/script_process.h"

namespace kztest {
namespace {

// Starts the runner once for each row of a table and compares the exit code, the whole standard
// output and parts of the error text. A row travels from kCases through the instantiation to
// GetParam, and run_script turns it into a process and hands back a ScriptResult. The rows share
// no state in this code, so a new case needs only a new row and its script. The last test stands
// apart because it also has to look for a file.
struct ScriptCase {
  const wchar_t* script;
  std::vector<std::wstring> arguments;
  unsigned long exit_code;
  const char* output;
  std::vector<std::string> error_parts;  // each must appear; none means no error output
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// ScriptCase. It makes a failure name the script instead of dumping the bytes of the struct. Each
// character is cut to a char, which suits the ASCII names in the table.
void PrintTo(const ScriptCase& c, std::ostream* out) {
  for (const wchar_t* p = c.script; *p; ++p) *out << static_cast<char>(*p);
}

class ScriptRun : public ::testing::TestWithParam<ScriptCase> {};

TEST_P(ScriptRun, WritesAndExitsAsExpected) {
  const ScriptCase& c = GetParam();
  ScriptResult result = run_script(c.script, c.arguments);
  // Stops here because the exit code and output of an unfinished process say nothing about the
  // script.
  ASSERT_TRUE(result.finished) << "the script did not finish";
  EXPECT_EQ(c.exit_code, result.exit_code) << result.errors;
  // The output must match to the last byte, so a row also proves that nothing ran after the point
  // where the script should have stopped.
  EXPECT_EQ(c.output, result.output);
  if (c.error_parts.empty()) {
    EXPECT_EQ("", result.errors);
  } else {
    // Counting line ends shows that the error was written once and on one line: a second report
    // would make the count 2. The usage row obeys this too, so its two parts stand in the same
    // line.
    EXPECT_EQ(1, std::count(result.errors.begin(), result.errors.end(), '\n')) << "one error, once: " << result.errors;
  }
  for (const std::string& part : c.error_parts) {
    EXPECT_NE(std::string::npos, result.errors.find(part)) << "missing \"" << part << "\" in " << result.errors;
  }
}

const ScriptCase kCases[] = {
    {L"wscript.vbs",
     {L"one", L"two words", L""},
     0,
     "text 12 2.5 True  \n\n3 3\n[one] True\n[two words] True\n[] True\nwscript.vbs\n: \\scripts\\wscript.vbs\nslept\n",
     {}},
    {L"arguments_out_of_range.vbs", {L"a"}, 1, "1\n", {"arguments_out_of_range.vbs(2, 1) "}},
    {L"quit.vbs", {}, 7, "before\n", {}},
    {L"quit_in_event.vbs", {}, 4, "handler\n", {}},
    {L"runtime_error.vbs", {}, 1, "start\n", {"\\scripts\\runtime_error.vbs(3, 1) "}},
    {L"syntax_error.vbs", {}, 1, "", {"\\scripts\\syntax_error.vbs(2, ", "compilation error"}},
    {L"no_such_script.vbs", {}, 1, "", {"cannot read the script", "no_such_script.vbs", "File not found (0x80070002)"}},
    {L"../scripts", {}, 1, "", {"cannot read the script", "it is a folder"}},
    {L"events.vbs", {}, 0, "42\nfirst heard hello, answer was 0\n42\n0\n100\n0\nTrue\n", {}},
    {L"events_versioned.vbs", {}, 0, "top row 5\nrow 6\n", {}},
    {L"by_reference.vbs",
     {},
     0,
     "70000 Long -3 Integer\n6\n15 Long\nKZRun String\nhey!\nIHostByRef 2\nKZRun\n1\n4.5\n",
     {}},
    {L"by_reference_leaks.vbs", {}, 0, "leaked True 1\nkept True\n", {}},
    {L"type_mismatch.vbs", {}, 1, "", {"type_mismatch.vbs(3, 1) ", "Type mismatch"}},
    {L"host_blocks.vbs", {}, 0, "0 0 Byte True\n200 255 0 9\n3 72 233 0\n[Hi\xC3\xA9] [] 4\n", {}},
    {L"host_refusals.vbs",
     {},
     0,
     "read past the end 5\nnegative offset 5\nwrite past the end 5\nnot a byte 6\ntext past the end 5\n"
     "negative length 5\nlength that wraps around 5\ntext too long 5\ninside a block 5\nforeign address 5\nfree "
     "foreign 5\n"
     "negative size 5\nfree 0\nfree twice 5\nread after free 5\n",
     {}},
    {L"host_foreign_address.vbs",
     {},
     1,
     "start\n",
     {"host_foreign_address.vbs(3, 1) ", "Invalid procedure call or argument"}},
    {L"host_file_buffer.vbs", {}, 0, "6 1 2 3 4 KZ 0\n", {}},
    {L"host_stream_buffer.vbs", {}, 0, "1 2 3 4 4\n", {}},
    // Errors: words for each, the member or class where the statement shows it, exit 1.
    {L"syntax_unclosed_if.vbs", {}, 1, "", {"syntax_unclosed_if.vbs(4, 1) ", "compilation error: Expected 'End'"}},
    {L"syntax_expression.vbs", {}, 1, "", {"syntax_expression.vbs(1, ", "Syntax error"}},
    {L"syntax_string.vbs", {}, 1, "", {"syntax_string.vbs(1, ", "Unterminated string constant"}},
    {L"undeclared_variable.vbs",
     {},
     1,
     "start\n",
     {"undeclared_variable.vbs(5, 1) ", "Variable is undefined: unknown"}},
    {L"undeclared_in_sub.vbs", {}, 1, "total 9 1\n", {"undeclared_in_sub.vbs(7, 3) ", "Variable is undefined: totl"}},
    {L"stray_hash.vbs", {}, 1, "", {"stray_hash.vbs(2, 1) ", "Syntax error: '#'"}},
    {L"dates_and_hashes.vbs", {}, 0, "dated 2024 \"#\" \nend\n", {}},
    {L"division_by_zero.vbs", {}, 1, "start\n", {"division_by_zero.vbs(2, 1) ", "Division by zero"}},
    {L"class_not_built.vbs",
     {},
     1,
     "",
     {"class_not_built.vbs(1, 1) ", "CSymbianLauncher is not available in this build"}},
    {L"no_such_class.vbs", {}, 1, "", {"There is no class named CNoSuchClass"}},
    {L"misspelt_member.vbs",
     {},
     1,
     "2\n",
     {"misspelt_member.vbs(3, 1) ", "doesn't support this property or method: IHostTest.Twise"}},
    {L"member_not_built.vbs",
     {},
     1,
     "2\n",
     {"member_not_built.vbs(3, 1) ", "IHostTest.Unbuilt is not available in this build"}},
    // Beside a chain, whose later calls the runner cannot see, no member is blamed.
    {L"member_not_built_in_chain.vbs",
     {},
     1,
     "2\n",
     {"(3, 1) ", ": A member used here is not available in this build"}},
    {L"handler_error.vbs", {}, 1, "before\n", {"handler_error.vbs(3, 3) ", "Division by zero"}},
    // Quit in a handler that the shell's Loop called ends the loop and the run.
    {L"loop_handler_error.vbs", {L"quit"}, 5, "outer\n", {}},
    // The type libraries' constants by name.
    {L"constants.vbs", {}, 0, "3 3 4 1\nLong\n70 4\n", {}},
    {L"constants_declared.vbs", {}, 0, "7 8 9 2\n", {}},  // the script's own names come first
    // Input through the Host object, by the system's messages.
    {L"input.vbs", {}, 0, "down 5 5\nmove 10 10\nup 10 10\nkeydown 37\nkeyup 37\nkeypress 97\nkeypress 8364\nkeypress 20013\nend\n", {}},
    {L"input_menu.vbs", {}, 0, "chosen &Open True\nkeydown 37\nend\n", {}},
    // Input arrives in the order posted, the characters a key press makes among it.
    {L"input_order.vbs", {L"T:ab P:9 T:cd P:13"}, 0, "a b down:9 #9 up:9 c d down:13 #13 up:13\n", {}},
    {L"input_order.vbs", {L"P:49 P:50 T:3"}, 0, "down:49 1 up:49 down:50 2 up:50 3\n", {}},
    {L"input_order.vbs", {L"D:16 P:65 U:16 T:z"}, 0, "down:16 down:65 a up:65 up:16 z\n", {}},
    {L"input_order.vbs", {L"pd:5,6 T:x pm:7,8 P:37 pu:9,10"}, 0, "pd:5,6 x pm:7,8 down:37 up:37 pu:9,10\n", {}},
    {L"input_refusals.vbs",
     {},
     0,
     "no frame True There is no current frame to send input to (show and activate a frame first)\n"
     "far -2147024809 A pointer position is a signed 16-bit value\nkey 0 -2147024809\nkey 255 -2147024809\n",
     {}},
    // The runner's options after the script; "--" passes them to the script instead.
    {L"echo_arguments.vbs", {L"a", L"--", L"--capture", L"b"}, 0, "[a]\n[--capture]\n[b]\n", {}},
    {L"echo_arguments.vbs", {L"a", L"--capture"}, 2, "", {"usage: kzrun", "--capture needs the file name"}},
    // A loop nothing ends, stopped by the runner itself.
    {L"loop_unended.vbs", {L"--timeout", L"1"}, 124, "shown\n", {"loop_unended.vbs did not finish within 1s: stopped"}},
};

// Tests are numbered by their place in the table, from 0, so a row put in the middle shifts the
// numbers of those after it. The number also tells apart rows that run the same script.
INSTANTIATE_TEST_SUITE_P(Scripts, ScriptRun, ::testing::ValuesIn(kCases));

// The whole error line of the mistakes that cost a new user most, each naming what
// went wrong where the engine names nothing (or the wrong thing).
struct ErrorLineCase {
  const wchar_t* script;
  const char* line;  // after the scripts' folder
};

void PrintTo(const ErrorLineCase& c, std::ostream* out) {
  for (const wchar_t* p = c.script; *p; ++p) *out << static_cast<char>(*p);
}

std::string utf8(const std::wstring& text) {
  int bytes = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
  std::string result(static_cast<size_t>(bytes), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), result.data(), bytes, nullptr, nullptr);
  return result;
}

class ErrorLine : public ::testing::TestWithParam<ErrorLineCase> {};

TEST_P(ErrorLine, NamesWhatWentWrong) {
  const ErrorLineCase& c = GetParam();
  ScriptResult result = run_script(c.script);
  ASSERT_TRUE(result.finished) << "the script did not finish";
  EXPECT_EQ(1u, result.exit_code);
  EXPECT_EQ(utf8(source_path(L"tests/host/kzrun/scripts/")) + c.line + "\n", result.errors);
}

const ErrorLineCase kErrorLines[] = {
    {L"nothing_member.vbs", "nothing_member.vbs(6, 1) runtime error: Object required: f"},
    {L"empty_member.vbs", "empty_member.vbs(3, 1) runtime error: Object required: frame"},
    {L"argument_type.vbs", "argument_type.vbs(3, 1) IShell.CreateFrame: Type mismatch in argument 1 (Left)"},
    {L"argument_overflow.vbs", "argument_overflow.vbs(3, 1) IShell.CreateFrame: Overflow in argument 2 (Top)"},
    {L"argument_currency.vbs",
     "argument_currency.vbs(3, 1) IPDBManager.WriteFieldAsCurrency: Type mismatch in argument 3 (Var)"},
    {L"set_forgotten.vbs",
     "set_forgotten.vbs(4, 1) Microsoft VBScript runtime error: Object doesn't support this property or method: "
     "without Set, grid = asks the object for its default value, which it has none of (Set grid = ... keeps the "
     "object itself)"},
    {L"misspelt_constant.vbs",
     "misspelt_constant.vbs(3, 1) Microsoft VBScript runtime error: Variable is undefined: KZ_BORDER_THIN"},
    {L"misspelt_read.vbs", "misspelt_read.vbs(4, 1) Microsoft VBScript runtime error: Variable is undefined: totl"},
    {L"no_automation.vbs",
     "no_automation.vbs(1, 1) WScript: CWin32Persistence has no automation interface: it serves the module's other "
     "classes, not scripts"},
    // A handler's error while the shell's Loop runs: the loop ends with the run.
    {L"loop_handler_error.vbs", "loop_handler_error.vbs(16, 27) runtime error: Division by zero"},
    // What the engine lacks is not the module's.
    {L"engine_lacks_function.vbs",
     "engine_lacks_function.vbs(3, 1) Microsoft VBScript runtime error: Object doesn't support this action: ChrW is a "
     "function of the language that this script engine lacks"},
    {L"engine_refuses_arguments.vbs",
     "engine_refuses_arguments.vbs(3, 1) Microsoft VBScript runtime error: Object doesn't support this action: the "
     "script engine refuses UBound with these arguments"},
};

INSTANTIATE_TEST_SUITE_P(Mistakes, ErrorLine, ::testing::ValuesIn(kErrorLines));

// A handler that runs a Loop of its own, inside which another handler fails: each loop
// ends as its handler returns, with nothing freed touched on the way out (run again by
// host_kzrun_heap_checked_test).
TEST(HandlerError, EndsEveryLoopUnderHeapChecking) {
  ScriptResult result = run_script(L"loop_handler_error.vbs", {L"nested"});
  ASSERT_TRUE(result.finished) << "the script did not finish";
  EXPECT_EQ(1u, result.exit_code);
  EXPECT_EQ("outer\ninner\n", result.output);
  EXPECT_EQ(utf8(source_path(L"tests/host/kzrun/scripts/")) +
                "loop_handler_error.vbs(25, 3) runtime error: Division by zero\n",
            result.errors);
}

// Frames left open to the end, one with a menu bar, go with the run's end and call into
// nothing freed (run again by host_kzrun_heap_checked_test).
TEST(ScriptEnd, FramesLeftOpenGoUnderHeapChecking) {
  ScriptResult result = run_script(L"frames_left_open.vbs");
  ASSERT_TRUE(result.finished) << "the script did not finish";
  EXPECT_EQ(0u, result.exit_code) << result.errors;
  EXPECT_EQ("end\n", result.output);
}

// Input still queued when the body ends reaches no handler, also while --capture, given
// after the script, flushes the loop to take its picture.
TEST(ScriptEnd, NoHandlerRunsAfterTheBody) {
  WCHAR folder[MAX_PATH];
  GetTempPathW(MAX_PATH, folder);
  std::wstring picture = std::wstring(folder) + L"kz_input_after_end.bmp";
  // A picture left by an earlier run would satisfy the check for the file below.
  DeleteFileW(picture.c_str());
  ScriptResult result = run_script(L"input_after_end.vbs", {L"--capture", picture});
  ASSERT_TRUE(result.finished);
  EXPECT_EQ(0u, result.exit_code) << result.errors;
  // A handler that ran late and wrote something would add to this text and break the match.
  EXPECT_EQ("end\n", result.output);
  // Without a picture the capture path was not taken, and the output check would have covered only
  // the plain ending.
  EXPECT_NE(INVALID_FILE_ATTRIBUTES, GetFileAttributesW(picture.c_str())) << "no picture written";
  DeleteFileW(picture.c_str());
}

// The moment one most wants to see the screen: --capture also writes when the time-out
// stops the run, and says where.
TEST(ScriptEnd, TimeOutTakesThePicture) {
  WCHAR folder[MAX_PATH];
  GetTempPathW(MAX_PATH, folder);
  std::wstring picture = std::wstring(folder) + L"kz_timed_out.bmp";
  DeleteFileW(picture.c_str());
  ScriptResult result = run_script(L"loop_unended.vbs", {L"--timeout", L"1", L"--capture", picture});
  ASSERT_TRUE(result.finished);
  EXPECT_EQ(124u, result.exit_code) << result.errors;
  EXPECT_EQ("shown\n", result.output);
  EXPECT_NE(std::string::npos, result.errors.find("did not finish within 1s: stopped; the picture of that moment is in "))
      << result.errors;
  HANDLE file = CreateFileW(picture.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(INVALID_HANDLE_VALUE, file) << "no picture written";
  BITMAPFILEHEADER header{};
  BITMAPINFOHEADER info{};
  DWORD read = 0;
  ReadFile(file, &header, sizeof header, &read, nullptr);
  ReadFile(file, &info, sizeof info, &read, nullptr);
  CloseHandle(file);
  DeleteFileW(picture.c_str());
  EXPECT_EQ(0x4D42, header.bfType);
  // The frame's client area: the whole frame, which has no border.
  EXPECT_EQ(90, info.biWidth);
  EXPECT_EQ(70, info.biHeight);
}

}  // namespace
}  // namespace kztest
