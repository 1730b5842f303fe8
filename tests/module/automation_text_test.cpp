// HostString results handed to scripts as BSTRs, under the code page of the run: a
// double-byte code page takes two bytes for one character of the 16-bit view.
#include <windows.h>
#include <gtest/gtest.h>

#include <string>

#include "host/runtime/runtime.h"
#include "module/automation.h"
#include "module/ref.h"

namespace {

std::wstring widened(const std::string& bytes) {
  int length = MultiByteToWideChar(CP_ACP, 0, bytes.data(), static_cast<int>(bytes.size()), nullptr, 0);
  std::wstring text(static_cast<size_t>(length), L'\0');
  MultiByteToWideChar(CP_ACP, 0, bytes.data(), static_cast<int>(bytes.size()), &text[0], length);
  return text;
}

TEST(AutomationText, An8BitResultBecomesExactlyItsWideCharacters) {
  kz::Ref<kzhost::Runtime> host(kzhost::Runtime::Create());
  // "Nihon" in Shift-JIS; in a single-byte code page, four characters of their own.
  for (const std::string& bytes : {std::string("\x93\xfa\x96\x7b"), std::string("plain"), std::string()}) {
    HostString* text = nullptr;
    ASSERT_HRESULT_SUCCEEDED(host->CreateStringA(bytes.c_str(), &text));
    BSTR result = nullptr;
    ASSERT_HRESULT_SUCCEEDED(kz::to_bstr(text, &result));  // takes the string
    EXPECT_EQ(std::wstring(result, SysStringLen(result)), widened(bytes)) << "code page " << GetACP();
    SysFreeString(result);
  }
}

}  // namespace
