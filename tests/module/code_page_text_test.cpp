// The module's conversion to the code page, in the code page of the run: an exact form or a
// refusal, and with substitutes always a form, which differs from the exact one only where
// the code page lacks a character.
#include <windows.h>
#include <gtest/gtest.h>

#include <iterator>
#include <string>

#include "module/code_page_text.h"

namespace {

using kz::TextConversion;
using kz::Unmapped;

TEST(CodePageText, SubstitutesStandInOnlyForWhatTheCodePageLacks) {
  const std::wstring cases[] = {
      L"",
      L"plain",
      L"caf\xE9",
      L"a\x65E5"
      L"b",         // a character single-byte code pages lack
      L"\x0101",    // one that has a look-alike in some
      L"x\xD800y",  // a lone surrogate, which no code page holds
  };
  for (size_t row = 0; row < std::size(cases); ++row) {
    SCOPED_TRACE(testing::Message() << "row " << row << ", code page " << GetACP());
    const std::wstring& text = cases[row];
    std::string exact, substituted;
    TextConversion refused = kz::ansi_of_wide(text, exact);
    ASSERT_EQ(kz::ansi_of_wide(text, substituted, Unmapped::Substitute), TextConversion::Done);
    if (refused == TextConversion::Done) {
      EXPECT_EQ(substituted, exact);
      continue;
    }
    EXPECT_EQ(refused, TextConversion::NoExactForm);
    EXPECT_FALSE(substituted.empty());
    std::wstring back;
    ASSERT_EQ(kz::wide_of_ansi(substituted, back), TextConversion::Done);
    EXPECT_NE(back, text) << "a refused text came back whole through its substitutes";
  }
}

}  // namespace
