// Text values of the run-time's registry key: the kinds asked for, within their size, as
// stored; anything else is no value.
#include <windows.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "module/runtime_key.h"

namespace {

constexpr WCHAR kValue[] = L"kz_runtime_key_test";

class RuntimeKey : public ::testing::Test {
 protected:
  void SetUp() override {
    DWORD disposition = 0;
    ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Quorvex", 0, nullptr, 0, KEY_READ | KEY_WRITE, nullptr,
                              &key_, &disposition),
              ERROR_SUCCESS);
    created_ = disposition == REG_CREATED_NEW_KEY;
  }
  void TearDown() override {
    RegDeleteValueW(key_, kValue);
    RegCloseKey(key_);
    if (created_) RegDeleteKeyW(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Quorvex");
  }
  void store(DWORD type, const std::vector<BYTE>& bytes) {
    ASSERT_EQ(RegSetValueExW(key_, kValue, 0, type, bytes.data(), static_cast<DWORD>(bytes.size())), ERROR_SUCCESS);
  }
  HKEY key_ = nullptr;
  bool created_ = false;
};

std::vector<BYTE> bytes_of(const std::wstring& text, bool terminated) {
  const BYTE* first = reinterpret_cast<const BYTE*>(text.c_str());
  return std::vector<BYTE>(first, first + (text.size() + (terminated ? 1 : 0)) * sizeof(WCHAR));
}

TEST_F(RuntimeKey, GivesTextOfTheKindsAskedForWithinItsSize) {
  struct Case {
    const char* name;
    DWORD type;
    std::vector<BYTE> bytes;
    kz::RegistryText kinds;
    DWORD max_bytes;
    bool found;
    std::wstring text;
  };
  const Case cases[] = {
      {"plain text", REG_SZ, bytes_of(L"C:\\Runtime", true), kz::RegistryText::Plain, 64, true, L"C:\\Runtime"},
      {"stored without its terminator", REG_SZ, bytes_of(L"C:\\Runtime", false), kz::RegistryText::Plain, 64, true,
       L"C:\\Runtime"},
      // Stored with its terminator: Wine adds one to a text value stored without it.
      {"exactly the largest size", REG_SZ, bytes_of(L"abc", true), kz::RegistryText::Plain, 8, true, L"abc"},
      {"expandable text kept as stored", REG_EXPAND_SZ, bytes_of(L"%WINDIR%\\x.dll", true),
       kz::RegistryText::PlainOrExpandable, 64, true, L"%WINDIR%\\x.dll"},
      {"expandable text where plain is asked", REG_EXPAND_SZ, bytes_of(L"x", true), kz::RegistryText::Plain, 64, false,
       L""},
      {"a number", REG_DWORD, {1, 0, 0, 0}, kz::RegistryText::PlainOrExpandable, 64, false, L""},
      {"longer than the largest size", REG_SZ, bytes_of(L"abcdef", true), kz::RegistryText::Plain, 8, false, L""},
  };
  for (const Case& c : cases) {
    store(c.type, c.bytes);
    std::optional<std::wstring> got = kz::runtime_key_text(kValue, c.kinds, c.max_bytes);
    EXPECT_EQ(got.has_value(), c.found) << c.name;
    if (got && c.found) EXPECT_EQ(*got, c.text) << c.name;
  }
}

TEST_F(RuntimeKey, AMissingValueIsNone) {
  EXPECT_FALSE(kz::runtime_key_text(kValue, kz::RegistryText::PlainOrExpandable, 64));
}

}  // namespace
