// What the runner reads in a script's text where the engine says too little: strings,
// comments and date literals must never be taken for code.
#include <gtest/gtest.h>

#include "host/kzrun/script_text.h"

namespace kztest {
namespace {

using kzrun::ScriptText;
using Names = std::vector<std::wstring>;

std::string narrow(const std::wstring& ascii) { return std::string(ascii.begin(), ascii.end()); }

// One line of script and the uses expected from it, in order. The third value of a use says that
// the chain goes on: in a.b(1, (2)).c the .c after the closing parenthesis sets it for a.b, and c
// gets no entry of its own.
struct MemberCase {
  const wchar_t* line;
  std::vector<kzrun::MemberUse> uses;
};

TEST(ScriptText, MemberUsesSkipStringsCommentsAndChains) {
  const MemberCase cases[] = {
      {L"s.Frobnicate 1", {{L"s", L"Frobnicate"}}},
      {L"x = a.B(1) + c.D", {{L"a", L"B"}, {L"c", L"D"}}},
      {L"a.b.c", {{L"a", L"b", true}}},  // only the first member of a chain
      {L"a.b(1, (2)).c + d.E(3)", {{L"a", L"b", true}, {L"d", L"E"}}},
      {L"WScript.Echo \"t.Twise\" ' u.V", {{L"WScript", L"Echo"}}},
      {L"x = \"say \"\"q.r\"\"\" & y.Z", {{L"y", L"Z"}}},  // doubled quotes stay inside the literal
      {L"Rem a.B", {}},
      {L"x = 1.5", {}},
  };
  for (const MemberCase& c : cases) {
    std::vector<kzrun::MemberUse> uses = ScriptText::member_uses(c.line);
    // The sizes must agree before the loop, which indexes both lists by the length of the actual
    // one.
    ASSERT_EQ(c.uses.size(), uses.size()) << c.line;
    for (size_t i = 0; i < uses.size(); ++i) {
      EXPECT_EQ(c.uses[i].object, uses[i].object) << c.line;
      EXPECT_EQ(c.uses[i].member, uses[i].member) << c.line;
      EXPECT_EQ(c.uses[i].continues, uses[i].continues) << c.line;
    }
  }
}

TEST(ScriptText, StrayHashIsFoundOnlyOutsideLiteralsAndComments) {
  struct Case {
    const wchar_t* text;
    bool found;
    unsigned line, column;
  };
  // Lines and columns count from zero. In the third row the date literal fills columns 4 to 14, so
  // the hash that opens the unclosed second one stands at column 18.
  const Case cases[] = {
      {L"a = 1\n# x\n", true, 1, 0},
      {L"d = #1/31/2024#\r\ne = \"#\" ' #\r\nRem #\n", false, 0, 0},
      {L"d = #1/31/2024# + #2\n", true, 0, 18},  // a second literal never closed
      {L"", false, 0, 0},
  };
  for (const Case& c : cases) {
    kzrun::TextPosition at;
    ScriptText text(c.text);
    ASSERT_EQ(c.found, text.find_stray_hash(&at)) << c.text;
    // A row that expects no hash has no position to compare; its zeros are only fillers.
    if (c.found) {
      EXPECT_EQ(c.line, at.line) << c.text;
      EXPECT_EQ(c.column, at.column) << c.text;
    }
  }
}

TEST(ScriptText, DeclaredNamesCoverListsAndParameters) {
  ScriptText text(
      L"Option Explicit\n"
      L"Const A = 1, B = 2\n"
      L"Dim c, d(3), e\n"
      L"Private Sub F(ByVal g, Optional h)\nEnd Sub\n"
      L"Public Function K(m): K = m: End Function\n"
      L"x = 5 ' Dim notDeclared\n");
  // The names come in the order of the text, a procedure before its parameters. The array bound 3,
  // the merely assigned x and the name in the comment stay out.
  EXPECT_EQ((Names{L"A", L"B", L"c", L"d", L"e", L"F", L"g", L"h", L"K", L"m"}), text.declared_names());
  EXPECT_TRUE(text.explicit_names());
}

TEST(ScriptText, UndeclaredNamesLeaveOutWordsDeclaredAndKnown) {
  ScriptText text(
      L"Option Explicit\nDim total\nSub Add(n)\n  totl = total + n + Len(CStr(1E3)) + &HFF + Host.X\nEnd Sub\n");
  EXPECT_EQ((Names{L"totl"}), text.undeclared_names(text.line(3), {L"Host"}));
  EXPECT_EQ((Names{L"Host"}), text.undeclared_names(text.line(3), {L"totl"}));
}

// The language's functions a line calls, which the engine may lack: never a member of an
// object, a name in a string or comment, nor a function the script defines itself.
TEST(ScriptText, LanguageCallsLeaveOutMembersTextAndTheScriptsOwn) {
  ScriptText text(L"Function Escape(s)\nEnd Function\n");
  const std::pair<const wchar_t*, Names> cases[] = {
      {L"WScript.Echo ChrW(65) & chrw(66) & Join(a, \",\")", {L"ChrW", L"Join"}},
      {L"x = list.Join(\",\") + Len(\"Mid(s)\") ' Filter(a)", {L"Len"}},
      {L"x = Now", {L"Now"}},
      {L"x = Escape(t) + Hex(&HFF)", {L"Hex"}},
      {L"x = total + shell.Width", {}},
  };
  for (const auto& [line, calls] : cases) EXPECT_EQ(calls, text.language_calls(line)) << narrow(line);
}

TEST(ScriptText, OpenStringsAreTheUnclosedOnes) {
  const std::pair<const wchar_t*, bool> cases[] = {
      {L"x = \"open", true},
      {L"x = \"closed\" & \"a \"\"quoted\"\" word\"", false},
      {L"x = \"ends in a doubled quote\"\"", true},
      {L"x = 1 ' \"in a comment", false},
      {L"", false},
  };
  // In the third row the last two quotes form one escaped quote, so nothing closes the literal and
  // it counts as open.
  for (const auto& [line, open] : cases) EXPECT_EQ(open, ScriptText::opens_string(line)) << line;
}

TEST(ScriptText, ExplicitNamesOnlyWithTheOption) {
  EXPECT_FALSE(ScriptText(L"' Option Explicit\nx = 1\n").explicit_names());
  EXPECT_FALSE(ScriptText(L"Option Base 1\n").explicit_names());
  // Blank lines before the option, extra spaces and lower case do not hide it.
  EXPECT_TRUE(ScriptText(L"\n  option   explicit\n").explicit_names());
}

// Reading a procedure's name runs it: only declarations of Sub, Function, Property and
// Class count, not their ends, calls or exits.
TEST(ScriptText, ProceduresAreTheDeclaredOnes) {
  ScriptText text(
      L"Sub Paint(w)\nEnd Sub\nPrivate Function Total()\n  Exit Function\nEnd Function\n"
      L"Public Default Property Get Value\nClass Shape\nCall Helper\nsub_count = 1\nx = \"Sub Fake\"\n");
  for (const wchar_t* name : {L"paint", L"Total", L"Value", L"Shape"}) {
    EXPECT_TRUE(text.names_procedure(name)) << narrow(name);
  }
  for (const wchar_t* name : {L"Helper", L"sub_count", L"x", L"Fake", L"Function", L"Get"}) {
    EXPECT_FALSE(text.names_procedure(name)) << narrow(name);
  }
}

TEST(ScriptText, AssignmentsWithoutSet) {
  const struct {
    const wchar_t* line;
    const wchar_t* name;
  } cases[] = {
      {L"grid = WScript.CreateObject(\"CGridBase\")", L"grid"},
      {L"  Let total=1", L"total"},
      {L"Set grid = x", L""},
      {L"If a = b Then", L""},
      {L"a(1) = 2", L""},
      {L"a.b = 2", L""},
      {L"Dim a", L""},
      {L"Call f", L""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.name, ScriptText::assigned_name(c.line)) << narrow(c.line);
  }
}

TEST(ScriptText, LinesWithoutTheirBreaks) {
  ScriptText text(L"one\r\ntwo\nthree");
  EXPECT_EQ(3u, text.line_count());
  EXPECT_EQ(L"one", text.line(0));
  EXPECT_EQ(L"three", text.line(2));
  // An index past the last line gives empty text, so callers may ask for it.
  EXPECT_EQ(L"", text.line(3));
}

}  // namespace
}  // namespace kztest
