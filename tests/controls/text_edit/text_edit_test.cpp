// The text edit through real window messages posted to a frame: typing, keys, the
// pointer, the vertical scroll bar, the real clipboard, and bad input.
#include <olectl.h>

#include <string>
#include <vector>

#include "controls/text_edit/text_edit_internal.h"
#include "host/scroll_indicator/scroll_indicator_standin.h"
#include "tests/shell/device_style.h"
#include "tests/shell/shell_fixture.h"

namespace kztest {
namespace {

using kz::ITextEditInternal;

// Counts the box's events through the plain interface.
class EditEvents : public ITextEditEvents {
 public:
  static constexpr auto& kInterfaces = kz::only_interface<EditEvents, ITextEditEvents>;
  int clicks = 0, changes = 0;
  STDMETHODIMP Click() override { return ++clicks, S_OK; }
  STDMETHODIMP TextChanged() override { return ++changes, S_OK; }
};

using EditSink = kz::Object<EditEvents, kz::Freed::ByScope>;

std::wstring text_of(ITextEdit* edit) {
  BSTR b = nullptr;
  EXPECT_HRESULT_SUCCEEDED(edit->get_text(&b));
  std::wstring s(b ? b : L"", b ? SysStringLen(b) : 0);
  SysFreeString(b);
  return s;
}

HRESULT put_text(ITextEdit* edit, const std::wstring& text) {
  BSTR b = SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
  HRESULT hr = edit->put_text(b);
  SysFreeString(b);
  return hr;
}

// The clipboard as another program uses it.
std::wstring clipboard_text() {
  std::wstring out;
  if (!OpenClipboard(nullptr)) return L"<not opened>";
  if (HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
    if (auto* p = static_cast<const wchar_t*>(GlobalLock(data))) {
      out = p;
      GlobalUnlock(data);
    }
  }
  CloseClipboard();
  return out;
}

bool set_clipboard_text(const std::wstring& text) {
  if (!OpenClipboard(nullptr)) return false;
  EmptyClipboard();
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, (text.size() + 1) * sizeof(wchar_t));
  memcpy(GlobalLock(block), text.c_str(), (text.size() + 1) * sizeof(wchar_t));
  GlobalUnlock(block);
  bool ok = SetClipboardData(CF_UNICODETEXT, block) != nullptr;
  CloseClipboard();
  return ok;
}

class TextEditTest : public OneFrameTest {
 protected:
  TextEditTest() : OneFrameTest({40, 40, 260, 200}) {}
  // A box on a window at (10, 10) of w x h, focused.
  Ref<ITextEdit3> box(short w, short h, bool multi, const std::wstring& text = L"") {
    Ref<ITextEdit3> edit;
    EXPECT_HRESULT_SUCCEEDED(host_.create(L"CTextEdit", edit.put()));
    if (!edit) return edit;
    window_ = child(root_.get(), 10, 10, w, h);
    EXPECT_HRESULT_SUCCEEDED(edit->putref_window(window_));
    edit->put_MultiLine(multi ? VARIANT_TRUE : VARIANT_FALSE);
    EXPECT_HRESULT_SUCCEEDED(put_text(edit.get(), text));
    EXPECT_HRESULT_SUCCEEDED(window_->GrabFocus());
    return edit;
  }
  void type(const std::wstring& keys) {
    for (wchar_t c : keys) post(hwnd_, WM_CHAR, c, 1);
  }
  void key(WPARAM vk) { post(hwnd_, WM_KEYDOWN, vk, 1); }
  void key_up(WPARAM vk) { post(hwnd_, WM_KEYUP, vk, 0xC0000001); }
  long number(ITextEdit* edit, HRESULT (STDMETHODCALLTYPE ITextEdit::*get)(long*)) {
    long v = -12345;
    EXPECT_HRESULT_SUCCEEDED((edit->*get)(&v));
    return v;
  }
  static Ref<ITextEditInternal> internal(ITextEdit* edit) {
    Ref<ITextEditInternal> in;
    EXPECT_HRESULT_SUCCEEDED(edit->QueryInterface(__uuidof(ITextEditInternal), in.put_void()));
    return in;
  }
  IWindow* window_ = nullptr;
};

// A full box takes no more characters; a selection in it is still replaced by nothing.
// Enter is swallowed by a single-line box and inserted by a multi-line one.
TEST_F(TextEditTest, TypingWithMaxLengthAndEnter) {
  struct Row {
    bool multi;
    const wchar_t* text;
    long max_length, sel_start, sel_length;
    const wchar_t* keys;
    const wchar_t* expected;
  } rows[] = {
      {false, L"abc", 3, 3, 0, L"x", L"abc"},   {false, L"abc", 3, 0, 1, L"x", L"bc"},
      {false, L"abc", 4, 3, 0, L"xy", L"abcx"}, {false, L"abc", 0, 1, 0, L"\r\n", L"abc"},
      {true, L"abc", 0, 1, 0, L"\r", L"a\rbc"}, {true, L"abc", 0, 3, 0, L"\b\b", L"a"},
      {false, L"", 0, 0, 0, L"hi", L"hi"},
  };
  for (const Row& row : rows) {
    Ref<ITextEdit3> edit = box(150, 40, row.multi, row.text);
    ASSERT_TRUE(edit);
    ASSERT_HRESULT_SUCCEEDED(edit->put_MaxLength(row.max_length));
    edit->put_SelStart(row.sel_start);
    edit->put_SelLength(row.sel_length);
    type(row.keys);
    EXPECT_EQ(text_of(edit.get()), row.expected) << row.text << " + " << row.keys;
  }
}

// A right-aligned single-line box keeps 2 pixels between its text and its right edge,
// even with no margin.
TEST_F(TextEditTest, RightAlignmentKeepsAMargin) {
  Ref<ITextEdit3> edit = box(150, 20, false, L"abc");
  ASSERT_HRESULT_SUCCEEDED(edit->put_AlignmentHorizontal(KZ_HJUST_RIGHT));
  Ref<ITextEditInternal> in = internal(edit.get());
  long x = 0, y = 0;
  short line = 0, height = 0;
  ASSERT_HRESULT_SUCCEEDED(in->CaretGeometry(3, &x, &y, &line, &height));
  EXPECT_EQ(x, 150 - 2);
  long start_x = 0;
  in->CaretGeometry(0, &start_x, &y, &line, &height);
  EXPECT_LT(start_x, x);
  EXPECT_GT(height, 0);
}

TEST_F(TextEditTest, SelectionLengthMinusOneSelectsToTheEnd) {
  Ref<ITextEdit3> edit = box(150, 20, false, L"hello");
  edit->put_SelStart(2);
  ASSERT_HRESULT_SUCCEEDED(edit->put_SelLength(-1));
  BSTR sel = nullptr;
  edit->get_SelText(&sel);
  EXPECT_STREQ(sel, L"llo");
  SysFreeString(sel);
  EXPECT_EQ(number(edit.get(), &ITextEdit::get_SelLength), 3);
}

// TopLine is held to total - visible + 1; the vertical scroll bar comes when the text
// is taller than the window and goes when it is not.
TEST_F(TextEditTest, TopLineClampsAndTheScrollBarComesAndGoes) {
  Ref<ITextEdit3> edit = box(150, 50, true, L"");
  ASSERT_HRESULT_SUCCEEDED(edit->put_ScrollBars(KZ_SCROLLBARS_VERTICAL));
  std::wstring ten;
  for (int i = 0; i < 10; ++i) ten += std::wstring(1, L'0' + i) + (i < 9 ? L"\n" : L"");
  ASSERT_HRESULT_SUCCEEDED(put_text(edit.get(), ten));
  long total = number(edit.get(), &ITextEdit::get_TotalLines);
  long visible = number(edit.get(), &ITextEdit::get_DisplayableLines);
  EXPECT_EQ(total, 10);
  ASSERT_GT(visible, 0);
  ASSERT_LT(visible, total);
  VARIANT_BOOL bar = VARIANT_FALSE;
  window_->get_VerticalScrollEnabled(&bar);
  EXPECT_EQ(bar, VARIANT_TRUE);
  short internal = 0;
  window_->get_InternalWidth(&internal);
  EXPECT_LT(internal, 150) << "the bar takes part of the width";

  ASSERT_HRESULT_SUCCEEDED(edit->put_TopLine(100));
  EXPECT_EQ(number(edit.get(), &ITextEdit::get_TopLine), total - visible + 1);
  edit->put_TopLine(-5);
  EXPECT_EQ(number(edit.get(), &ITextEdit::get_TopLine), 0);

  // The bar moves the box: its position is the top line.
  Ref<IScrollBar> dispatch;
  window_->get_VerticalScrollBar(dispatch.put());
  Ref<IScrollBar> scroll;
  ASSERT_TRUE(dispatch);
  dispatch->QueryInterface(IID_IScrollBar, scroll.put_void());
  scroll->put_Position(2);
  EXPECT_EQ(number(edit.get(), &ITextEdit::get_TopLine), 2);

  ASSERT_HRESULT_SUCCEEDED(put_text(edit.get(), L"short"));
  window_->get_VerticalScrollEnabled(&bar);
  EXPECT_EQ(bar, VARIANT_FALSE);
  window_->get_InternalWidth(&internal);
  EXPECT_EQ(internal, 150);
}

// A locked box only scrolls: Down, End, Up and Home move the top line within its range.
TEST_F(TextEditTest, LockedBoxScrollsWithKeys) {
  std::wstring ten;
  for (int i = 0; i < 10; ++i) ten += L"line\n";
  Ref<ITextEdit3> edit = box(150, 50, true, ten);
  ASSERT_HRESULT_SUCCEEDED(edit->put_Locked(VARIANT_TRUE));
  long total = number(edit.get(), &ITextEdit::get_TotalLines);
  long visible = number(edit.get(), &ITextEdit::get_DisplayableLines);
  long most = total - visible + 1;
  struct Row {
    WPARAM vk;
    long top;
  } rows[] = {{VK_DOWN, 1}, {VK_DOWN, 2}, {VK_END, most}, {VK_DOWN, most}, {VK_UP, most - 1}, {VK_HOME, 0}, {VK_UP, 0}};
  for (const Row& row : rows) {
    key(row.vk);
    EXPECT_EQ(number(edit.get(), &ITextEdit::get_TopLine), row.top) << "key " << row.vk;
  }
  type(L"x");
  EXPECT_EQ(text_of(edit.get()), ten) << "a locked box takes no typing";
}

// Shift with the arrows selects from the anchor; without Shift a rightward selection
// collapses one to the left of its end. A drag selects from the press to the pointer
// and fires one Click.
TEST_F(TextEditTest, SelectingByShiftArrowsAndByDragging) {
  Ref<ITextEdit3> edit = box(200, 20, false, L"hello world");
  EditSink sink;
  DWORD cookie = 0;
  Ref<IConnectionPointContainer> container;
  ASSERT_HRESULT_SUCCEEDED(edit->QueryInterface(IID_IConnectionPointContainer, container.put_void()));
  Ref<IConnectionPoint> point;
  ASSERT_HRESULT_SUCCEEDED(container->FindConnectionPoint(DIID__ITextEditEvents_dispatch, point.put()));
  ASSERT_HRESULT_SUCCEEDED(point->Advise(&sink, &cookie));

  key(VK_SHIFT);
  for (int i = 0; i < 3; ++i) key(VK_RIGHT);
  key_up(VK_SHIFT);
  EXPECT_EQ(number(edit.get(), &ITextEdit::get_SelStart), 0);
  EXPECT_EQ(number(edit.get(), &ITextEdit::get_SelLength), 3);
  key(VK_LEFT);
  EXPECT_EQ(number(edit.get(), &ITextEdit::get_SelStart), 2);
  EXPECT_EQ(number(edit.get(), &ITextEdit::get_SelLength), 0);

  post(hwnd_, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(10, 15));
  for (short x = 12; x < 210; x += 10) post(hwnd_, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(x, 15));
  post(hwnd_, WM_LBUTTONUP, 0, MAKELPARAM(209, 15));
  EXPECT_EQ(number(edit.get(), &ITextEdit::get_SelStart), 0);
  EXPECT_EQ(number(edit.get(), &ITextEdit::get_SelLength), 11);
  EXPECT_EQ(sink.clicks, 1);
  point->Unadvise(cookie);
}

// Copy, cut and paste go through the real clipboard: what the box copies another program
// reads, and what another program puts there the box pastes.
TEST_F(TextEditTest, ClipboardRoundTrip) {
  Ref<ITextEdit3> edit = box(200, 20, false, L"hello");
  edit->put_SelStart(0);
  edit->put_SelLength(-1);
  type(L"\x03");  // Ctrl+C
  EXPECT_EQ(clipboard_text(), L"hello");
  type(L"\x18");  // Ctrl+X
  EXPECT_EQ(text_of(edit.get()), L"");
  EXPECT_EQ(clipboard_text(), L"hello");
  type(L"\x16\x16");  // Ctrl+V twice
  EXPECT_EQ(text_of(edit.get()), L"hellohello");

  ASSERT_TRUE(set_clipboard_text(L"from elsewhere\r\nand more"));
  ASSERT_HRESULT_SUCCEEDED(put_text(edit.get(), L"[]"));
  edit->put_SelStart(1);
  type(L"\x16");
  EXPECT_EQ(text_of(edit.get()), L"[from elsewhereand more]") << "a single-line box drops the breaks";
}

TEST_F(TextEditTest, BadInputIsRefused) {
  Ref<ITextEdit3> edit = box(150, 20, false, L"abc");
  EXPECT_EQ(edit->put_MaxLength(-1), E_INVALIDARG);
  EXPECT_EQ(edit->put_MaxLength(0x7FFFFFFF), E_INVALIDARG);
  EXPECT_EQ(edit->put_SelStart(-1), E_INVALIDARG);
  EXPECT_EQ(put_text(edit.get(), std::wstring(L"a\0b", 3)), E_INVALIDARG);
  EXPECT_EQ(text_of(edit.get()), L"abc");
  struct Row {
    HRESULT (STDMETHODCALLTYPE ITextEdit::*put)(long);
    long bad;
  } rows[] = {{&ITextEdit::put_AlignmentHorizontal, 3},
              {&ITextEdit::put_AlignmentVertical, -1},
              {&ITextEdit::put_UnderlineStyle, 3},
              {&ITextEdit::put_ScrollBars, 4}};
  for (const Row& row : rows) EXPECT_EQ((edit.get()->*row.put)(row.bad), E_INVALIDARG) << row.bad;
  // Past the end is held at the end.
  ASSERT_HRESULT_SUCCEEDED(edit->put_SelStart(99));
  EXPECT_EQ(number(edit.get(), &ITextEdit::get_SelStart), 3);
  Ref<IUnknown> four;
  EXPECT_EQ(edit->QueryInterface(IID_ITextEdit4, four.put_void()), E_NOINTERFACE);
}

// A million characters lay out once and still take typing.
TEST_F(TextEditTest, AMillionCharactersStayUsable) {
  std::wstring big;
  big.reserve(1000000);
  for (int i = 0; i < 1000000; ++i) big.push_back(i % 80 == 79 ? L'\n' : L'a' + i % 26);
  Ref<ITextEdit3> edit = box(200, 60, true, L"");
  ASSERT_HRESULT_SUCCEEDED(put_text(edit.get(), big));
  EXPECT_GE(number(edit.get(), &ITextEdit::get_TotalLines), 12500);
  edit->put_SelStart(999990);
  type(L"xy");
  EXPECT_EQ(text_of(edit.get()).size(), 1000002u);
  EXPECT_GT(number(edit.get(), &ITextEdit::get_TopLine), 0) << "the caret was scrolled into view";
}

// The keys go on from a caret that SelStart or SelLength put, not from where the last key
// or press left it; past the first or the last line a vertical move stays on that line, and
// the next move back leaves it at once.
TEST_F(TextEditTest, KeysGoOnFromTheCaretThatWasPut) {
  const std::wstring text = L"abcdef\nabcdef\nabcdef\nabcdef";  // lines start at 0, 7, 14 and 21
  struct Row {
    const char* what;
    long sel_start;
    std::vector<WPARAM> keys;
    long expected;
  } rows[] = {
      {"Down from a put caret", 3, {VK_DOWN}, 10},
      {"Down twice", 3, {VK_DOWN, VK_DOWN}, 17},
      {"Up from a put caret", 24, {VK_UP}, 17},
      {"Home on the put caret's line", 16, {VK_HOME}, 14},
      {"End on the put caret's line", 16, {VK_END}, 20},
      {"Down on the last line, then Up", 24, {VK_DOWN, VK_UP}, 17},
      {"Up on the first line, then Down", 3, {VK_UP, VK_DOWN}, 10},
      {"Down on the last line twice, then Up", 24, {VK_DOWN, VK_DOWN, VK_UP}, 17},
  };
  for (const Row& row : rows) {
    Ref<ITextEdit3> edit = box(150, 120, true, text);
    ASSERT_TRUE(edit);
    key(VK_DOWN);  // the last key leaves the caret somewhere else first
    ASSERT_HRESULT_SUCCEEDED(edit->put_SelStart(row.sel_start));
    for (WPARAM k : row.keys) key(k);
    EXPECT_EQ(number(edit.get(), &ITextEdit::get_SelStart), row.expected) << row.what;
    EXPECT_EQ(number(edit.get(), &ITextEdit::get_SelLength), 0) << row.what;
  }
  // SelLength puts the caret at the selection's end as well.
  Ref<ITextEdit3> edit = box(150, 120, true, text);
  edit->put_SelStart(1);
  ASSERT_HRESULT_SUCCEEDED(edit->put_SelLength(8));  // to 9, in the second line
  key(VK_DOWN);
  EXPECT_EQ(number(edit.get(), &ITextEdit::get_SelStart), 16);
}

// A password box copies nothing and cuts nothing: the clipboard keeps what it held and the
// text stays.
TEST_F(TextEditTest, APasswordBoxGivesItsTextToNobody) {
  Ref<ITextEdit3> edit = box(150, 20, false, L"secret");
  BSTR star = SysAllocString(L"*");
  ASSERT_HRESULT_SUCCEEDED(edit->put_PasswordChar(star));
  SysFreeString(star);
  for (const wchar_t* keys : {L"\x03", L"\x18"}) {  // Ctrl+C, Ctrl+X
    ASSERT_TRUE(set_clipboard_text(L"before"));
    edit->put_SelStart(0);
    edit->put_SelLength(-1);
    type(keys);
    EXPECT_EQ(clipboard_text(), L"before") << static_cast<int>(keys[0]);
    EXPECT_EQ(text_of(edit.get()), L"secret") << static_cast<int>(keys[0]);
  }
  // Pasting into it still works.
  ASSERT_TRUE(set_clipboard_text(L"new"));
  type(L"\x16");
  EXPECT_EQ(text_of(edit.get()), L"new");
}

// A text of more lines than the scroll bar's 16 bits count: the top line, the keys and the
// bar follow the box's own line numbers over the whole text.
TEST_F(TextEditTest, TheTopLineTheKeysAndTheBarCoverAWholeLongText) {
  constexpr long kLines = 40000;
  std::wstring text;
  text.reserve(kLines * 8);
  for (long i = 0; i < kLines; ++i) text += L"line " + std::to_wstring(i % 100) + (i + 1 < kLines ? L"\n" : L"");
  Ref<ITextEdit3> edit = box(150, 60, true, L"");
  ASSERT_HRESULT_SUCCEEDED(edit->put_ScrollBars(KZ_SCROLLBARS_VERTICAL));
  ASSERT_HRESULT_SUCCEEDED(put_text(edit.get(), text));
  const long visible = number(edit.get(), &ITextEdit::get_DisplayableLines);
  const long most = kLines - visible + 1;
  ASSERT_EQ(number(edit.get(), &ITextEdit::get_TotalLines), kLines);
  ASSERT_GT(most, 39990);
  Ref<IScrollBar> bar;
  window_->get_VerticalScrollBar(bar.put());
  ASSERT_TRUE(bar);
  auto bar_value = [&](HRESULT (STDMETHODCALLTYPE IScrollBar::*get)(short*)) {
    short v = -1;
    EXPECT_HRESULT_SUCCEEDED((bar.get()->*get)(&v));
    return v;
  };
  EXPECT_EQ(bar_value(&IScrollBar::get_Max), 32767) << "the bar's range is its whole 16 bits";
  auto top_line = [&] { return number(edit.get(), &ITextEdit::get_TopLine); };

  ASSERT_HRESULT_SUCCEEDED(edit->put_TopLine(39990));
  EXPECT_EQ(top_line(), 39990);
  const short at = bar_value(&IScrollBar::get_Position);
  EXPECT_NEAR(at, 39990.0 * 32767 / most, 1.0) << "the bar stands where the top line is in the text";

  // The bar's arrows step by lines: presses on the upper arrow, then the lower one.
  short thickness = 0;
  bar->get_PreferredWidth(&thickness);
  const short bar_x = static_cast<short>(10 + 150 - thickness / 2 - 1);
  click(hwnd_, bar_x, 10 + 4);
  EXPECT_EQ(top_line(), 39989);
  click(hwnd_, bar_x, 10 + 4);
  EXPECT_EQ(top_line(), 39988);
  click(hwnd_, bar_x, 10 + 60 - 4);
  EXPECT_EQ(top_line(), 39989);
  // A drag to the bar's end shows the last lines; to its start, the first.
  ASSERT_HRESULT_SUCCEEDED(bar->put_Position(32767));
  EXPECT_EQ(top_line(), most);
  ASSERT_HRESULT_SUCCEEDED(bar->put_Position(0));
  EXPECT_EQ(top_line(), 0);

  // From a caret put at the start, one PgDn moves one page, not to the end.
  ASSERT_HRESULT_SUCCEEDED(edit->put_SelStart(static_cast<long>(text.size()) - 2));
  EXPECT_GE(top_line(), kLines - visible) << "the caret put at the end was scrolled into view";
  ASSERT_HRESULT_SUCCEEDED(edit->put_SelStart(0));
  EXPECT_EQ(top_line(), 0);
  Ref<ITextEditInternal> in = internal(edit.get());
  auto caret_line = [&] {
    long x = 0, y = 0;
    short line = -1, height = 0;
    in->CaretGeometry(number(edit.get(), &ITextEdit::get_SelStart), &x, &y, &line, &height);
    return static_cast<long>(line);
  };
  key(VK_NEXT);  // first to the bottom of the view
  EXPECT_EQ(top_line(), 0);
  EXPECT_EQ(caret_line(), visible - 1);
  key(VK_NEXT);  // then a page on
  EXPECT_EQ(top_line(), visible - 1);
  EXPECT_EQ(caret_line(), 2 * visible - 2);
}

// A font handle no foundry knows is refused and changes nothing: the text is still drawn in
// the font the box had. The default (0) and a font of the font manager are taken.
TEST_F(TextEditTest, AFontHandleNoFoundryKnowsIsRefused) {
  Ref<ITextEdit3> edit = box(150, 20, false, L"abc");
  ASSERT_TRUE(edit);
  Ref<IFontManager> fonts;
  ASSERT_HRESULT_SUCCEEDED(shell_->get_FontManager(fonts.put()));
  long known = 0;
  BSTR palm = SysAllocString(L"KZPalm");
  ASSERT_HRESULT_SUCCEEDED(fonts->GetFont(palm, -1, VARIANT_FALSE, VARIANT_TRUE, VARIANT_FALSE, 11, -1, -1, &known));
  SysFreeString(palm);
  ASSERT_NE(known, 0);
  Ref<ITextEditInternal> in = internal(edit.get());
  long end_x = 0, y = 0;
  short line = 0, height = 0;
  in->CaretGeometry(3, &end_x, &y, &line, &height);
  struct Row {
    long handle;
    HRESULT result;
  } rows[] = {{987654, E_INVALIDARG},
              {0x01FFFFFF, E_INVALIDARG},
              {0x02FFFFFF, E_INVALIDARG},
              {-1, E_INVALIDARG},
              {known, S_OK},
              {0, S_OK}};
  for (const Row& row : rows) {
    EXPECT_EQ(edit->put_CurrentFont(row.handle), row.result) << std::hex << row.handle;
    long now = -2;
    edit->get_CurrentFont(&now);
    if (row.result == S_OK) {
      EXPECT_EQ(now, row.handle);
    } else {
      EXPECT_NE(now, row.handle) << std::hex << row.handle;
    }
  }
  long x = 0;
  in->CaretGeometry(3, &x, &y, &line, &height);
  EXPECT_EQ(x, end_x) << "the text is measured (and drawn) in the default font again";
  EXPECT_GT(x, 0);
}

// In password mode the text stays itself; only the display changes.
TEST_F(TextEditTest, PasswordModeKeepsTheText) {
  Ref<ITextEdit3> edit = box(150, 20, false, L"secret");
  BSTR star = SysAllocString(L"#x");
  ASSERT_HRESULT_SUCCEEDED(edit->put_PasswordChar(star));
  SysFreeString(star);
  BSTR got = nullptr;
  edit->get_PasswordChar(&got);
  EXPECT_STREQ(got, L"#");
  SysFreeString(got);
  type(L"!");
  EXPECT_EQ(text_of(edit.get()), L"!secret") << "a new text puts the caret at its start";
}

}  // namespace
}  // namespace kztest

namespace kztest {
namespace {

// The Series 60 look shares the device's one scroll indicator: a focused multi-line box
// takes it over (edit mode 2, its range of lines, the caret's line) and gives back what
// it showed when the focus goes.
TEST_F(TextEditTest, SharedIndicatorFollowsTheCaretAndIsGivenBack) {
  kzhost::IndicatorRegistration registration;
  ASSERT_HRESULT_SUCCEEDED(registration.status());
  kzhost::IndicatorState& state = kzhost::indicator_state();
  state = {0, 3, 7, 5, 9};
  Ref<ITextEdit3> edit;
  ASSERT_HRESULT_SUCCEEDED(host_.create(L"CTextEdit", edit.put()));
  IWindow* area = child(root_.get(), 10, 10, 150, 60);
  IWindow* other = child(root_.get(), 10, 100, 50, 20);
  ASSERT_HRESULT_SUCCEEDED(edit->put_Appearance(3));
  ASSERT_HRESULT_SUCCEEDED(edit->putref_window(area));
  ASSERT_HRESULT_SUCCEEDED(put_text(edit.get(), L"one\ntwo\nthree\nfour"));
  ASSERT_HRESULT_SUCCEEDED(area->GrabFocus());
  EXPECT_EQ(state.mode, 2);
  EXPECT_EQ(state.shown, 0xFF);
  EXPECT_EQ(state.minimum, 0);
  EXPECT_EQ(state.maximum, 3);
  EXPECT_EQ(state.position, 0);
  VARIANT_BOOL bar = VARIANT_TRUE;
  area->get_VerticalScrollEnabled(&bar);
  EXPECT_EQ(bar, VARIANT_FALSE) << "the indicator stands for the scroll bar";
  key(VK_DOWN);
  key(VK_DOWN);
  EXPECT_EQ(state.position, 2);
  ASSERT_HRESULT_SUCCEEDED(other->GrabFocus());
  EXPECT_EQ(state.mode, 9);
  EXPECT_EQ(state.shown, 0);
  EXPECT_EQ(state.minimum, 3);
  EXPECT_EQ(state.maximum, 7);
  EXPECT_EQ(state.position, 5);
}

}  // namespace
}  // namespace kztest

namespace kztest {
namespace {

// The desktop has no on-screen keyboard: asking for it shows none, and the keys typed on the
// system's keyboard still reach the focused box.
TEST_F(TextEditTest, KeysReachTheFocusedBoxWhenTheKeyboardIsAskedFor) {
  Ref<IPopupKeyboard2> keyboard;
  ASSERT_HRESULT_SUCCEEDED(host_.create(L"CPopupKeyboard", keyboard.put()));
  ASSERT_HRESULT_SUCCEEDED(keyboard->put_visible(VARIANT_TRUE));
  Ref<ITextEdit3> edit = box(150, 40, false);
  ASSERT_TRUE(edit);
  type(L"abc");
  EXPECT_EQ(text_of(edit.get()), L"abc");
  VARIANT_BOOL visible = VARIANT_TRUE;
  EXPECT_HRESULT_SUCCEEDED(keyboard->get_visible(&visible));
  EXPECT_EQ(visible, VARIANT_FALSE);
}

}  // namespace
}  // namespace kztest

namespace kztest {
namespace {

// The rules under the lines of a multi-line box, painted on an image and read back. Each
// look has its own: dotted rules of the UIQ look are single pixels every 2 px from the
// margin, and on the large Palm OS device (style 800) the Palm OS looks double every rule
// one pixel higher, also under a selected line in its own colour.
enum class Rule { None, Solid, Dotted, EverySecond };

const char* name(Rule r) {
  switch (r) {
    case Rule::None: return "none";
    case Rule::Solid: return "solid";
    case Rule::Dotted: return "dotted";
    case Rule::EverySecond: return "every second pixel";
  }
  return "?";
}

class TextEditRules : public TextEditTest, public testing::WithParamInterface<long> {
 protected:
  // Before SetUp: the module reads the device style once.
  DeviceStyle device_{GetParam()};
};

TEST_P(TextEditRules, RulesFollowTheLookAndTheDevice) {
  ASSERT_HRESULT_SUCCEEDED(device_.status());
  constexpr long kRule = 0x00FF00, kSelectedRule = 0xFF00FF, kBack = 0xFFFFFF;  // the same in either byte order
  constexpr short kMargin = 3;
  struct Row {
    long device;
    short appearance;
    long underline;
    Rule rule;
    bool doubled;
  } rows[] = {
      {100, -1, KZ_UNDERLINE_STYLE_SOLID, Rule::Solid, false},
      {100, 0, KZ_UNDERLINE_STYLE_SOLID, Rule::Solid, false},
      {100, 1, KZ_UNDERLINE_STYLE_DOT, Rule::Dotted, false},
      {100, 4, KZ_UNDERLINE_STYLE_DOT, Rule::EverySecond, false},
      {100, 4, KZ_UNDERLINE_STYLE_SOLID, Rule::Solid, false},
      {100, 4, KZ_UNDERLINE_STYLE_NONE, Rule::None, false},
      {800, -1, KZ_UNDERLINE_STYLE_SOLID, Rule::Solid, true},
      {800, 0, KZ_UNDERLINE_STYLE_SOLID, Rule::Solid, true},
      {800, 5, KZ_UNDERLINE_STYLE_DOT, Rule::Dotted, true},
      {800, 1, KZ_UNDERLINE_STYLE_SOLID, Rule::Solid, false},
      {800, 4, KZ_UNDERLINE_STYLE_DOT, Rule::EverySecond, false},
  };
  for (const Row& row : rows) {
    if (row.device != GetParam()) continue;
    SCOPED_TRACE(testing::Message() << "device " << row.device << " appearance " << row.appearance << " underline "
                                    << row.underline);
    Ref<ITextEdit3> edit = box(150, 40, true, L"ab\ncd");
    ASSERT_TRUE(edit);
    Ref<ITextEditInternal> in = internal(edit.get());
    ASSERT_HRESULT_SUCCEEDED(edit->put_Appearance(row.appearance));
    ASSERT_HRESULT_SUCCEEDED(edit->put_UnderlineStyle(row.underline));
    ASSERT_HRESULT_SUCCEEDED(edit->put_MarginSize(kMargin));
    edit->put_UnderlineColor(kRule);
    edit->put_UnderlineColorSelected(kSelectedRule);
    edit->put_BackColor(kBack);
    long x0 = 0, x2 = 0, y = 0;
    short line = 0, lh = 0;
    ASSERT_HRESULT_SUCCEEDED(in->CaretGeometry(0, &x0, &y, &line, &lh));
    ASSERT_HRESULT_SUCCEEDED(in->CaretGeometry(2, &x2, &y, &line, &lh));
    ASSERT_GT(lh, 4);
    // Four lines high, so that the rules counted from the bottom meet the lines' own.
    const short height = static_cast<short>(4 * lh);
    ASSERT_HRESULT_SUCCEEDED(window_->put_Height(height));
    // The first line is selected: its rule is drawn again in the selected colour.
    edit->put_SelStart(0);
    edit->put_SelLength(2);

    Ref<IImage> image;
    ASSERT_HRESULT_SUCCEEDED(shell_->CreateImage(150, height, 32, VARIANT_FALSE, 0, 0, 0, image.put()));
    Ref<ICanvas> canvas;
    ASSERT_HRESULT_SUCCEEDED(image->GetCanvas(canvas.put()));
    Ref<IWindowEvents> painter;
    ASSERT_HRESULT_SUCCEEDED(edit->QueryInterface(IID_IWindowEvents, painter.put_void()));
    ASSERT_HRESULT_SUCCEEDED(painter->Painting(window_, canvas.get()));
    auto pixel = [&](long x, long y) {
      long c = -1;
      canvas->get_Pixel(static_cast<short>(x), static_cast<short>(y), &c);
      return c & 0xFFFFFF;
    };
    // How the row y looks from x = from up to to in the colour, the phase counted from the margin.
    auto look = [&](long y, long from, long to, long colour) {
      int on = 0, off = 0;
      bool alternating = true;
      for (long x = from; x < to; ++x) {
        bool ruled = pixel(x, y) == colour;
        (ruled ? on : off) += 1;
        if (ruled != ((x - kMargin) % 2 == 0)) alternating = false;
      }
      if (on == 0) return Rule::None;
      if (off == 0) return Rule::Solid;
      return alternating ? Rule::EverySecond : Rule::Dotted;
    };
    auto matches = [&](Rule got, Rule expected) {
      return got == expected || (expected == Rule::Dotted && got == Rule::EverySecond);
    };
    // The rules stand at the bottom of each line, between the margins on either side.
    const long right = 150 - kMargin;
    for (long y = 0; y < height; ++y) {
      bool bottom = (y + 1) % lh == 0, above = row.doubled && (y + 2) % lh == 0;
      Rule expected = bottom || above ? row.rule : Rule::None;
      bool selected_line = y < lh;
      long from = selected_line ? x2 : kMargin;
      Rule got = look(y, from, right, kRule);
      EXPECT_TRUE(matches(got, expected)) << "row " << y << ": " << name(got) << ", wanted " << name(expected);
      EXPECT_NE(pixel(kMargin - 1, y), kRule) << "row " << y << ": the rule starts at the margin";
      EXPECT_NE(pixel(right, y), kRule) << "row " << y << ": the rule ends at the right margin";
      if (selected_line) {
        got = look(y, x0, x2, kSelectedRule);
        EXPECT_TRUE(matches(got, expected))
            << "selected row " << y << ": " << name(got) << ", wanted " << name(expected);
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Devices, TextEditRules, testing::Values(100L, 800L));

}  // namespace
}  // namespace kztest

namespace kztest {
namespace {

// Dragged past the bottom of a multi-line box, the pointer scrolls it one line per move and
// the selection follows down to the line scrolled in; pressed again and dragged past the top,
// the box scrolls back and the selection runs from the line scrolled in to the press. Inside
// the box a move scrolls nothing.
TEST_F(TextEditTest, DraggingPastTheEdgesScrollsAndExtendsTheSelection) {
  std::wstring ten;
  for (int i = 0; i < 10; ++i) ten += L"line" + std::to_wstring(i) + (i < 9 ? L"\n" : L"");
  Ref<ITextEdit3> edit = box(150, 50, true, ten);  // at (10, 10) of the frame
  ASSERT_TRUE(edit);
  Ref<ITextEditInternal> in = internal(edit.get());
  const long total = number(edit.get(), &ITextEdit::get_TotalLines);
  const long visible = number(edit.get(), &ITextEdit::get_DisplayableLines);
  const long most = total - visible + 1;
  ASSERT_EQ(total, 10);
  ASSERT_GT(most, 2);
  auto top_line = [&] { return number(edit.get(), &ITextEdit::get_TopLine); };
  auto sel_start = [&] { return number(edit.get(), &ITextEdit::get_SelStart); };
  auto sel_end = [&] { return sel_start() + number(edit.get(), &ITextEdit::get_SelLength); };
  auto line_of = [&](long index) {
    long x = 0, y = 0;
    short line = -1, height = 0;
    EXPECT_HRESULT_SUCCEEDED(in->CaretGeometry(index, &x, &y, &line, &height));
    return static_cast<long>(line);
  };

  post(hwnd_, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(10 + 20, 10 + 5));  // in line 0
  long anchor = sel_start();
  ASSERT_EQ(line_of(anchor), 0);
  post(hwnd_, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(10 + 20, 10 + 30));
  EXPECT_EQ(top_line(), 0) << "a move inside scrolls nothing";
  // The shell passes on only moves that move: each one goes a pixel further.
  long last_line = line_of(sel_end());
  for (long move = 1; move <= most + 2; ++move) {
    post(hwnd_, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(10 + 20, 10 + 50 + 5 + move));
    long top = top_line(), line = line_of(sel_end());
    SCOPED_TRACE(testing::Message() << "move " << move << " below, top line " << top << ", end in line " << line);
    EXPECT_EQ(top, std::min(move, most));
    EXPECT_EQ(sel_start(), anchor);
    EXPECT_GE(line, top);
    EXPECT_LT(line, top + visible);
    if (last_line < total - 1) {
      EXPECT_GT(line, last_line) << "the selection reaches the line scrolled in";
    }
    last_line = line;
  }
  EXPECT_EQ(last_line, total - 1);
  post(hwnd_, WM_LBUTTONUP, 0, MAKELPARAM(10 + 20, 10 + 60));

  post(hwnd_, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(10 + 20, 10 + 5));  // in the top line
  anchor = sel_start();
  ASSERT_EQ(line_of(anchor), most);
  for (long move = 1; move <= most + 2; ++move) {
    post(hwnd_, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(10 + 20 + move, 2));
    long top = top_line(), line = line_of(sel_start());
    SCOPED_TRACE(testing::Message() << "move " << move << " above, top line " << top << ", start in line " << line);
    EXPECT_EQ(top, std::max(most - move, 0L));
    EXPECT_EQ(line, top) << "the selection starts in the line scrolled in";
    EXPECT_EQ(sel_end(), anchor) << "and runs to the press";
  }
  post(hwnd_, WM_LBUTTONUP, 0, MAKELPARAM(10 + 20, 2));
}

}  // namespace
}  // namespace kztest
