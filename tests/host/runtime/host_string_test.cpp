// The reference host's strings behave the same for 8-bit and 16-bit characters.
#include <windows.h>
#include <gtest/gtest.h>
#include <string>

#include "host/runtime/runtime.h"
#include "tests/test_host.h"

namespace {

using kztest::Ref;

enum class Width { Narrow, Wide };

// Each TEST_P runs once per width, and make is where the width takes effect. The strings a test
// holds in Ref locals are released when its body ends, before TearDown releases the runtime that
// made them.
class HostStringTest : public ::testing::TestWithParam<Width> {
 protected:
  void SetUp() override { runtime_ = kzhost::Runtime::Create(); }
  void TearDown() override { runtime_->Release(); }

  // The wide form takes each char by value, which is right for ASCII text only. The caller owns
  // the string returned.
  HostString* make(const char* text) {
    HostString* s = nullptr;
    if (GetParam() == Width::Narrow) {
      runtime_->CreateStringA(text, &s);
    } else {
      std::wstring wide(text, text + strlen(text));
      runtime_->CreateStringW(wide.c_str(), static_cast<UINT>(wide.size()), &s);
    }
    return s;
  }

  // Copies the view before unlocking, because the view is good only while the lock is held. The
  // unlock matters as much: a string left locked would refuse the next edit of the test. The
  // length comes from the string, not from a terminating null.
  static std::wstring text_of(HostString* s) {
    const WCHAR* view = nullptr;
    EXPECT_HRESULT_SUCCEEDED(s->LockWide(&view));
    std::wstring text(view, s->Length());
    s->UnlockWide();
    return text;
  }

  kzhost::Runtime* runtime_ = nullptr;
};

TEST_P(HostStringTest, KeepsItsWidthAndCharacters) {
  Ref<HostString> s(make("abc"));
  const void* chars = nullptr;
  BOOL wide = -1;
  ASSERT_HRESULT_SUCCEEDED(s->GetChars(&chars, &wide));
  // GetChars answers with a BOOL, so it is first reduced to true or false and then compared with
  // the width of this run.
  EXPECT_EQ(wide != FALSE, GetParam() == Width::Wide);
  EXPECT_EQ(s->Length(), 3u);
  EXPECT_EQ(text_of(s.get()), L"abc");
}

TEST_P(HostStringTest, EditsInPlace) {
  Ref<HostString> s(make("heo"));
  Ref<HostString> part(make("ll"));
  // Position 2 lies between "he" and "o". Deleting one character at 4 then drops the o, and
  // appending "ll" to "hell" gives "hellll".
  ASSERT_HRESULT_SUCCEEDED(s->Insert(2, part.get()));
  EXPECT_EQ(text_of(s.get()), L"hello");
  ASSERT_HRESULT_SUCCEEDED(s->Delete(4, 1));
  ASSERT_HRESULT_SUCCEEDED(s->Append(part.get()));
  EXPECT_EQ(text_of(s.get()), L"hellll");
  ASSERT_HRESULT_SUCCEEDED(s->Delete(3, 100));
  EXPECT_EQ(text_of(s.get()), L"hel") << "deleting past the end stops at the end";
  // Fill replaces the whole content and sets the length, here from three characters to four.
  ASSERT_HRESULT_SUCCEEDED(s->Fill(L'x', 4));
  EXPECT_EQ(text_of(s.get()), L"xxxx");
}

TEST_P(HostStringTest, RefusesPositionsPastTheEnd) {
  Ref<HostString> s(make("ab"));
  Ref<HostString> part(make("z"));
  WCHAR out[4] = {};
  // In "ab" position 2 is the end, so 3 is the first one refused.
  EXPECT_EQ(s->Insert(3, part.get()), E_INVALIDARG);
  EXPECT_EQ(s->Delete(3, 1), E_INVALIDARG);
  // Only one character follows position 1. CopyChars refuses a count that is too large, where
  // Delete and Substring cut it short.
  EXPECT_EQ(s->CopyChars(1, 2, out), E_INVALIDARG);
  // Starts as a pointer that is not null, to show that a refused Substring clears it.
  HostString* sub = reinterpret_cast<HostString*>(1);
  EXPECT_EQ(s->Substring(3, 1, &sub), E_INVALIDARG);
  EXPECT_EQ(sub, nullptr);
  EXPECT_EQ(text_of(s.get()), L"ab");
}

TEST_P(HostStringTest, CopiesAreIndependent) {
  Ref<HostString> s(make("window"));
  Ref<HostString> sub;
  Ref<HostString> clone;
  // Three characters remain from position 3 of "window", so a count of 99 yields "dow".
  ASSERT_HRESULT_SUCCEEDED(s->Substring(3, 99, sub.put()));
  ASSERT_HRESULT_SUCCEEDED(s->Clone(clone.put()));
  // Emptying the source after both copies are made shows that neither shares its characters.
  ASSERT_HRESULT_SUCCEEDED(s->Delete(0, 6));
  EXPECT_EQ(text_of(sub.get()), L"dow");
  EXPECT_EQ(text_of(clone.get()), L"window");
  WCHAR out[3] = {};
  ASSERT_HRESULT_SUCCEEDED(clone->CopyChars(1, 2, out));
  // The text is built from a count, so it does not depend on a null after the two copied
  // characters.
  EXPECT_EQ(std::wstring(out, 2), L"in");
}

TEST_P(HostStringTest, WideTextWidensANarrowString) {
  Ref<HostString> s(make("a"));
  Ref<HostString> wide;
  // The value is above 0xFF, more than one 8-bit character can hold as it is. In the Wide run the
  // string is wide from the start and only has to stay so.
  const WCHAR omega[] = {0x03A9};
  ASSERT_HRESULT_SUCCEEDED(runtime_->CreateStringW(omega, 1, wide.put()));
  ASSERT_HRESULT_SUCCEEDED(s->Append(wide.get()));
  const void* chars = nullptr;
  BOOL isWide = FALSE;
  ASSERT_HRESULT_SUCCEEDED(s->GetChars(&chars, &isWide));
  EXPECT_TRUE(isWide);
  EXPECT_EQ(text_of(s.get()), std::wstring(L"a") + static_cast<WCHAR>(0x03A9));
}

TEST_P(HostStringTest, ALockedStringCannotChange) {
  Ref<HostString> s(make("ab"));
  const WCHAR* view = nullptr;
  ASSERT_HRESULT_SUCCEEDED(s->LockWide(&view));
  // A change could move or overwrite the characters that view points to, so it is refused until
  // the lock is given back.
  EXPECT_EQ(s->Delete(0, 1), E_ACCESSDENIED);
  EXPECT_STREQ(view, L"ab");
  ASSERT_HRESULT_SUCCEEDED(s->UnlockWide());
  // The one lock is already gone, so a second unlock has nothing to release.
  EXPECT_EQ(s->UnlockWide(), E_UNEXPECTED);
}

INSTANTIATE_TEST_SUITE_P(BothWidths, HostStringTest, ::testing::Values(Width::Narrow, Width::Wide),
                         [](const auto& info) { return info.param == Width::Narrow ? "Narrow" : "Wide"; });

TEST(HostBlocks, GrowKeepingTheirBytesAndFreeToNull) {
  kzhost::Runtime* runtime = kzhost::Runtime::Create();
  void* block = nullptr;
  ASSERT_HRESULT_SUCCEEDED(runtime->AllocBlock(&block, 4));
  // The fourth byte is the terminating null, which lets the text be compared as a string after the
  // block has grown.
  memcpy(block, "kz!", 4);
  // Growing may move the block, so the call takes the address of the pointer and updates it.
  ASSERT_HRESULT_SUCCEEDED(runtime->ReallocBlock(&block, 4096));
  EXPECT_STREQ(static_cast<char*>(block), "kz!");
  ASSERT_HRESULT_SUCCEEDED(runtime->FreeBlock(&block));
  EXPECT_EQ(block, nullptr);
  runtime->Release();
}

}  // namespace
