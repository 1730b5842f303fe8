// Wrapped strings as scripts use them, and the canvas's wrapped text.
#include "fonts/wrap/wrapped_string.h"
#include "tests/fonts/com/fonts_fixture.h"

namespace kztest {
namespace {

// Gives the tests short calls on the COM interface. The helpers return values, so they report a
// failed call with EXPECT: gtest's ASSERT macros only work in functions that return void. After a
// failure the test goes on with the nullptr or -1 the helper started from.
class WrappedStrings : public FontsTest {
 public:
  // A new wrapped string (a new reference).
  IWrappedString* wrapped(const wchar_t* text, short width, short height, long font = kRegular) {
    IWrappedString* result = nullptr;
    EXPECT_HRESULT_SUCCEEDED(host_.create(L"CWrappedString", &result));
    if (!result) return nullptr;
    BSTR value = SysAllocString(text);
    result->put_WrappedString(value);
    SysFreeString(value);
    // The setters' results are not checked here: a font that cannot be used, as in
    // AFontFailureLeavesNoLines, shows when the lines are read.
    result->put_CurrentFont(font);
    result->SetBounds(width, height);
    return result;
  }
  // STDMETHODCALLTYPE is part of the pointer's type: on 32-bit x86 member functions default to
  // another calling convention, and the interface's getters would not match without it.
  static short get(IWrappedString* w, HRESULT (STDMETHODCALLTYPE IWrappedString::*property)(short*)) {
    short value = -1;
    EXPECT_HRESULT_SUCCEEDED((w->*property)(&value));
    return value;
  }
  struct LineInfo {
    short start, length, width, height;
  };
  static LineInfo line(IWrappedString* w, short index) {
    // -1 is neither a start nor a size that the tests expect, so a value the call did not write
    // cannot pass for a result.
    LineInfo info = {-1, -1, -1, -1};
    EXPECT_HRESULT_SUCCEEDED(w->GetLineInformation(index, &info.start, &info.length, &info.width, &info.height));
    return info;
  }
};

// Widths are taken from the font rather than written as numbers. With hi + 3 a second "Hi" does
// not fit, so each line holds one word and the space between is in neither line: starts 0, 3 and
// 6. Three W fit the last case exactly, yet its lines hold two, because a word that has to be
// split is cut one character early.
TEST_F(WrappedStrings, LinesOfTexts) {
  short hi = static_cast<short>(width_of(kRegular, "Hi"));
  struct Case {
    const char* what;
    const wchar_t* text;
    short width;
    std::vector<std::pair<short, short>> lines;  // start, length
  } cases[] = {
      {"three characters and LF", L"abc\n", 100, {{0, 3}, {4, 0}}},
      {"CR LF counts once", L"ab\r\ncd", 100, {{0, 2}, {4, 2}}},
      {"at the spaces", L"Hi Hi Hi", static_cast<short>(hi + 3), {{0, 2}, {3, 2}, {6, 2}}},
      {"a word wider than the bounds",
       L"WWWWWW",
       static_cast<short>(width_of(kRegular, "WWW")),
       {{0, 2}, {2, 2}, {4, 2}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Ref<IWrappedString> w(wrapped(c.text, c.width, 100));
    // The count must hold before the loop, which asks for each expected line by its index.
    ASSERT_EQ(get(w.get(), &IWrappedString::get_TotalLineCount), static_cast<short>(c.lines.size()));
    for (size_t i = 0; i < c.lines.size(); ++i) {
      LineInfo info = line(w.get(), static_cast<short>(i));
      EXPECT_EQ(info.start, c.lines[i].first) << i;
      EXPECT_EQ(info.length, c.lines[i].second) << i;
      // 11 is the line height of the regular font; the empty line after "abc\n" has it too.
      EXPECT_EQ(info.height, 11) << i;
    }
  }
  Ref<IWrappedString> w(wrapped(L"Hi", 100, 100));
  LineInfo info = line(w.get(), 0);
  EXPECT_EQ(info.width, hi);
  short s = 0;
  // One variable serves all four results, since only the return code matters: an index past the
  // last line and a negative one both fail.
  EXPECT_EQ(w->GetLineInformation(1, &s, &s, &s, &s), E_FAIL);
  EXPECT_EQ(w->GetLineInformation(-1, &s, &s, &s, &s), E_FAIL);
}

// Four lines of 11 give the total of 44. The visible count is the bounds' height / 11 + 1, so
// height 0 gives 1 line.
TEST_F(WrappedStrings, VisibleLinesAndBounds) {
  Ref<IWrappedString> w(wrapped(L"a\nb\nc\nd", 50, 0));
  EXPECT_EQ(get(w.get(), &IWrappedString::get_TotalLineCount), 4);
  EXPECT_EQ(get(w.get(), &IWrappedString::get_TotalLineHeight), 44);
  EXPECT_EQ(get(w.get(), &IWrappedString::get_VisibleLineCount), 1) << "height 0 still shows a line";
  EXPECT_EQ(get(w.get(), &IWrappedString::get_VisibleLineHeight), 11);
  // The negative width reads back as 0. Height 25 gives 25 / 11 + 1 = 3 visible lines, the last of
  // them only partly inside the bounds.
  w->SetBounds(-5, 25);
  short width = -1, height = -1;
  w->GetBounds(&width, &height);
  EXPECT_EQ(width, 0);
  EXPECT_EQ(height, 25);
  EXPECT_EQ(get(w.get(), &IWrappedString::get_VisibleLineCount), 3);
}

// 3001 lines of 11 pixels: the heights pass what 16 bits hold and read as the largest.
TEST_F(WrappedStrings, HeightsPastSixteenBitsReadAsTheLargest) {
  std::wstring text;
  // Each LF ends a line and the last one leaves an empty line after it, hence 3001 lines, 33011
  // pixels high.
  for (int i = 0; i < 3000; ++i) text += L"a\n";
  Ref<IWrappedString> w(wrapped(text.c_str(), 50, 32767));
  EXPECT_EQ(get(w.get(), &IWrappedString::get_TotalLineCount), 3001);
  EXPECT_EQ(get(w.get(), &IWrappedString::get_TotalLineHeight), 32767);
  EXPECT_EQ(get(w.get(), &IWrappedString::get_VisibleLineCount), 32767 / 11 + 1);
  // 2979 visible lines of 11 would be 32769, two more than a short holds.
  EXPECT_EQ(get(w.get(), &IWrappedString::get_VisibleLineHeight), 32767);
}

TEST_F(WrappedStrings, RewrapsOnlyWhenSomethingChanged) {
  Ref<IWrappedString> w(wrapped(L"one two", 30, 30));
  auto* self = kz::self_of<kz::CWrappedString>(w.get());
  ASSERT_NE(self, nullptr);
  get(w.get(), &IWrappedString::get_TotalLineCount);
  // Taken after a read, so that the first wrap is already counted and only later changes can raise
  // the number.
  int wraps = self->wrap_count();
  // Setting the same bounds and font again must keep the lines; below, one more pixel of width or
  // another font costs exactly one wrap.
  w->SetBounds(30, 30);
  w->put_CurrentFont(kRegular);
  get(w.get(), &IWrappedString::get_TotalLineCount);
  EXPECT_EQ(self->wrap_count(), wraps);
  w->SetBounds(31, 30);
  get(w.get(), &IWrappedString::get_TotalLineCount);
  EXPECT_EQ(self->wrap_count(), wraps + 1);
  w->put_CurrentFont(kBold);
  get(w.get(), &IWrappedString::get_TotalLineCount);
  EXPECT_EQ(self->wrap_count(), wraps + 2);
}

TEST_F(WrappedStrings, AFontFailureLeavesNoLines) {
  Ref<IWrappedString> w(wrapped(L"one two", 30, 30, 0x05000000));
  // Starts at -1 so that the 0 below shows that the failing getter still writes its result.
  short count = -1;
  EXPECT_EQ(w->get_TotalLineCount(&count), E_FAIL);
  EXPECT_EQ(count, 0);
  short s = 0;
  EXPECT_EQ(w->GetLineInformation(0, &s, &s, &s, &s), E_FAIL);
}

// Draws lines one by one with DrawText where the justification puts them.
void draw_expected(ICanvas* canvas, const std::vector<std::pair<const wchar_t*, POINT>>& lines) {
  canvas->put_CurrentFont(kRegular);
  for (const auto& [text, at] : lines) {
    BSTR value = SysAllocString(text);
    canvas->DrawText(static_cast<short>(at.x), static_cast<short>(at.y), value);
    SysFreeString(value);
  }
}

// The text is drawn at 2,1 in bounds 20 wide. Its three lines are 33 high, so height 40 leaves 7
// rows: centring moves the lines down by 7 / 2 = 3, the bottom by 7. Centring halves each line's
// width on its own: a width of 7 starts at 2 + 10 - 3 = 9, where 2 + (20 - 7) / 2 would be 8.
// Height 15 shows 15 / 11 + 1 = 2 lines, 22 high, so at the bottom "bb" starts 7 rows above the
// bounds.
TEST_F(WrappedStrings, DrawsWithJustification) {
  long a = width_of(kRegular, "a"), bb = width_of(kRegular, "bb"), c = width_of(kRegular, "c");
  struct Case {
    const char* what;
    HorizontalJustificationConstants h;
    VerticalJustificationConstants v;
    short height;
    std::vector<std::pair<const wchar_t*, POINT>> lines;
  } cases[] = {
      {"top left", KZ_HJUST_LEFT, KZ_VJUST_TOP, 40, {{L"a", {2, 1}}, {L"bb", {2, 12}}, {L"c", {2, 23}}}},
      {"right",
       KZ_HJUST_RIGHT,
       KZ_VJUST_TOP,
       40,
       {{L"a", {2 + 20 - a, 1}}, {L"bb", {2 + 20 - bb, 12}}, {L"c", {2 + 20 - c, 23}}}},
      {"centred both ways",
       KZ_HJUST_CENTER,
       KZ_VJUST_CENTER,
       40,
       {{L"a", {2 + 10 - a / 2, 1 + 3}}, {L"bb", {2 + 10 - bb / 2, 12 + 3}}, {L"c", {2 + 10 - c / 2, 23 + 3}}}},
      {"bottom, all fitting", KZ_HJUST_LEFT, KZ_VJUST_BOTTOM, 40, {{L"a", {2, 8}}, {L"bb", {2, 19}}, {L"c", {2, 30}}}},
      {"bottom shows the last lines", KZ_HJUST_LEFT, KZ_VJUST_BOTTOM, 15, {{L"bb", {2, 1 - 7}}, {L"c", {2, 1 + 4}}}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    // The image is larger than the bounds, so ink that lands beside or below them is compared too.
    Ref<ICanvas2> drawn(this->canvas(30, 45));
    Ref<IWrappedString> w(wrapped(L"a\nbb\nc", 20, k.height));
    ASSERT_HRESULT_SUCCEEDED(w->Draw(drawn.get(), 2, 1, k.h, k.v));
    IImage* first = target_.get();  // keeps the drawn image while the next one is made
    first->AddRef();
    // Takes over the reference added above and releases it at the end of this case.
    Ref<IImage> kept(first);
    Ref<ICanvas2> expected(this->canvas(30, 45));
    draw_expected(expected.get(), k.lines);
    for (short y = 0; y < 45; ++y)
      for (short x = 0; x < 30; ++x) ASSERT_EQ(pixel(drawn.get(), x, y), pixel(expected.get(), x, y)) << x << "," << y;
  }
}

TEST_F(WrappedStrings, CanvasWrappedTextKeepsTheCanvasFont) {
  // The variable hides the fixture's method of the same name even in its own initializer, so
  // this-> is needed.
  Ref<ICanvas2> canvas(this->canvas(40, 30));
  canvas->put_CurrentFont(kRegular);
  BSTR text = SysAllocString(L"Hi Hi");
  // 12 pixels are too narrow for both words, which forces the break at the space.
  ASSERT_HRESULT_SUCCEEDED(canvas->DrawTextWrapped(0, 0, 12, 30, KZ_HJUST_LEFT, KZ_VJUST_TOP, text));
  SysFreeString(text);
  long font = 0;
  canvas->get_CurrentFont(&font);
  EXPECT_EQ(font, kRegular);
  kz::cmf::Font regular = builtin(1);
  // Two lines: "Hi" at the top, "Hi" 11 rows down.
  for (short y = 0; y < 30; ++y) {
    for (short x = 0; x < 40; ++x) {
      bool ink = FontsTest::ink(regular, "Hi", 0, 0, x, y) || FontsTest::ink(regular, "Hi", 0, 11, x, y);
      ASSERT_EQ(pixel(canvas.get(), x, y), ink ? kBlack : kWhite) << x << "," << y;
    }
  }
}

}  // namespace
}  // namespace kztest
