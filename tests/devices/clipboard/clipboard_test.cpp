// The clipboard as scripts use it, checked against what the system's clipboard holds.
#include <windows.h>
#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "module/ref.h"
#include "tests/test_host.h"

namespace {

using kz::Ref;

// A BSTR for one call, freed afterwards.
class Text {
 public:
  // A null text stays a null BSTR, which SysFreeString accepts, so the destructor needs no check.
  explicit Text(const WCHAR* text) : text_(text ? SysAllocString(text) : nullptr) {}
  ~Text() { SysFreeString(text_); }
  // Lends the BSTR without giving it up. A temporary Text lives until the end of the full
  // expression, so it can be passed straight into a call.
  operator BSTR() const { return text_; }
  // For out parameters: the callee overwrites the pointer, so the old string is freed first or it
  // would leak.
  BSTR* put() {
    SysFreeString(text_);
    text_ = nullptr;
    return &text_;
  }
  // Takes the length from the BSTR itself, so a zero inside the text does not end it early.
  std::wstring str() const { return text_ ? std::wstring(text_, SysStringLen(text_)) : std::wstring(); }

 private:
  BSTR text_;
};

// What another program sees on the clipboard in one format, or "(none)".
std::string clipboard_bytes(UINT format) {
  if (!OpenClipboard(nullptr)) return "(closed)";
  std::string bytes = "(none)";
  // The handle still belongs to the clipboard: it is locked and copied while the clipboard is
  // open, and not freed here.
  if (HANDLE data = GetClipboardData(format)) {
    const char* p = static_cast<const char*>(GlobalLock(data));
    // Wide text is returned as raw bytes, two for each WCHAR, without the closing zero; other
    // formats are read as a zero-terminated 8-bit string.
    bytes = format == CF_UNICODETEXT
                ? std::string(reinterpret_cast<const char*>(p), lstrlenW(reinterpret_cast<const WCHAR*>(p)) * 2)
                : std::string(p);
    GlobalUnlock(data);
  }
  CloseClipboard();
  return bytes;
}

// Plays another program that offers 8-bit text alone; Windows then derives the wide text from it
// when asked.
void put_ansi_only(const char* text) {
  ASSERT_TRUE(OpenClipboard(nullptr));
  EmptyClipboard();
  size_t size = strlen(text) + 1;
  // SetClipboardData wants movable memory and owns the block once it succeeds, which is why
  // nothing frees it here.
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, size);
  memcpy(GlobalLock(block), text, size);
  GlobalUnlock(block);
  SetClipboardData(CF_TEXT, block);
  CloseClipboard();
}

// True when nobody holds the clipboard open: every call must close it again.
bool clipboard_is_closed() {
  if (!OpenClipboard(nullptr)) return false;
  CloseClipboard();
  return true;
}

class ClipboardTest : public kztest::ModuleTest {
 protected:
  void SetUp() override {
    ModuleTest::SetUp();
    ASSERT_HRESULT_SUCCEEDED(host_.create(L"KZClipboard", clipboard_.put()));
  }
  std::wstring text() {
    Text out(nullptr);
    EXPECT_EQ(clipboard_->GetText(kzClipboardText, out.put()), S_OK);
    return out.str();
  }
  bool has_text() {
    // Starts as true, so a false result must have been written by GetFormat.
    VARIANT_BOOL result = VARIANT_TRUE;
    EXPECT_EQ(clipboard_->GetFormat(kzClipboardText, &result), S_OK);
    return result == VARIANT_TRUE;
  }
  Ref<IKZClipboard> clipboard_;
};

TEST_F(ClipboardTest, TextGoesInAndComesOutAndClearEmptiesIt) {
  ASSERT_EQ(clipboard_->SetText(Text(L"short"), kzClipboardText), S_OK);
  EXPECT_TRUE(has_text());
  EXPECT_EQ(text(), L"short");
  EXPECT_EQ(clipboard_bytes(CF_TEXT), "short");
  ASSERT_EQ(clipboard_->Clear(), S_OK);
  EXPECT_FALSE(has_text());
  EXPECT_EQ(text(), L"");
  EXPECT_TRUE(clipboard_is_closed());
}

// A null BSTR counts as an empty string, which differs from a cleared clipboard: the format is
// present though the text has no characters.
TEST_F(ClipboardTest, AMissingTextPutsAnEmptyText) {
  ASSERT_EQ(clipboard_->SetText(nullptr, kzClipboardText), S_OK);
  EXPECT_TRUE(has_text());
  EXPECT_EQ(text(), L"");
}

// Other programs get the 8-bit text of the code page, and the exact text beside it.
TEST_F(ClipboardTest, ACharacterTheCodePageLacksIsKept) {
  ASSERT_EQ(clipboard_->SetText(Text(L"a\x65E5"
                                     L"b"),
                                kzClipboardText),
            S_OK);
  EXPECT_EQ(text(),
            L"a\x65E5"
            L"b");
  EXPECT_EQ(clipboard_bytes(CF_TEXT), "a?b");
}

TEST_F(ClipboardTest, TextOfAnotherProgramComesThroughTheCodePage) {
  // The expected text holds for a code page where byte E9 is U+00E9, such as 1252.
  put_ansi_only("caf\xE9");
  EXPECT_TRUE(has_text());
  EXPECT_EQ(text(), L"caf\xE9");
}

TEST_F(ClipboardTest, OtherFormatsAreRefusedAndLeaveTheClipboardClosed) {
  ASSERT_EQ(clipboard_->SetText(Text(L"kept"), kzClipboardText), S_OK);
  const auto other = static_cast<KZClipboardFormatConstants>(2);
  Text out(nullptr);
  VARIANT_BOOL available = VARIANT_TRUE;
  EXPECT_EQ(clipboard_->GetText(other, out.put()), E_INVALIDARG);
  EXPECT_EQ(clipboard_->SetText(Text(L"lost"), other), E_INVALIDARG);
  EXPECT_EQ(clipboard_->GetFormat(other, &available), E_INVALIDARG);
  EXPECT_TRUE(clipboard_is_closed());
  EXPECT_EQ(text(), L"kept");
}

// A gap: only text moves through the clipboard. This fails once data of other kinds does.
TEST_F(ClipboardTest, GapDataIsNotImplementedAndLeavesTheClipboardAlone) {
  ASSERT_EQ(clipboard_->SetText(Text(L"kept"), kzClipboardText), S_OK);
  VARIANT data;
  VariantInit(&data);
  // A number goes in beforehand so that GetData's clearing of its result shows, even though the
  // call fails.
  data.vt = VT_I4;
  data.lVal = 7;
  EXPECT_EQ(clipboard_->SetData(data, kzClipboardText), E_NOTIMPL);
  EXPECT_EQ(clipboard_->GetData(kzClipboardText, &data), E_NOTIMPL);
  EXPECT_EQ(data.vt, VT_EMPTY) << "the result is cleared first";
  EXPECT_TRUE(clipboard_is_closed());
  EXPECT_EQ(text(), L"kept");
}

// While another thread holds the clipboard, every call fails and changes nothing.
TEST_F(ClipboardTest, ABusyClipboardFailsEveryCall) {
  ASSERT_EQ(clipboard_->SetText(Text(L"before"), kzClipboardText), S_OK);
  HANDLE opened = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  HANDLE done = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  std::thread holder([&] {
    // The holder opens the clipboard for a window of its own, because OpenClipboard fails for
    // others while a different window has it open.
    HWND owner = CreateWindowW(L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
    BOOL open = OpenClipboard(owner);
    // Signalled even when the open failed, so the test does not sit out its wait; the E_FAIL
    // checks then report the problem.
    SetEvent(opened);
    WaitForSingleObject(done, 10000);
    // Closing the clipboard and destroying the window must both happen on the thread that opened
    // and created them.
    if (open) CloseClipboard();
    DestroyWindow(owner);
  });
  WaitForSingleObject(opened, 10000);
  Text out(nullptr);
  VARIANT_BOOL available = VARIANT_FALSE;
  EXPECT_EQ(clipboard_->SetText(Text(L"after"), kzClipboardText), E_FAIL);
  EXPECT_EQ(clipboard_->GetText(kzClipboardText, out.put()), E_FAIL);
  EXPECT_EQ(clipboard_->GetFormat(kzClipboardText, &available), E_FAIL);
  EXPECT_EQ(clipboard_->Clear(), E_FAIL);
  // Signal first, then join, or the join would last until the holder's 10 second limit. The events
  // are closed after the join because the thread still uses them.
  SetEvent(done);
  holder.join();
  CloseHandle(opened);
  CloseHandle(done);
  EXPECT_EQ(text(), L"before");
}

}  // namespace
