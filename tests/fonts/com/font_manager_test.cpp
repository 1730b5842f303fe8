// The font manager over the built-in fonts and the system's fonts.
#include <string>

#include "tests/fonts/com/fonts_fixture.h"

namespace kztest {
namespace {

using FontManager = FontsTest;

// A failed call and a null name both come back as an empty string, and the failure is recorded
// without stopping the caller.
std::wstring name_of(IFontManager3* fonts, long handle) {
  BSTR name = nullptr;
  EXPECT_HRESULT_SUCCEEDED(fonts->GetFontName(handle, &name));
  std::wstring result = name ? name : L"";
  SysFreeString(name);
  return result;
}

// The built-in fonts have one fixed size each: SetFontSize to 30 succeeds but hands back the same
// handle, and the size read through it is still 11 or 14.
TEST_F(FontManager, BuiltInFontsAndTheirMetrics) {
  struct Case {
    long handle;
    long size, style;
  } cases[] = {{kRegular, 11, 0}, {kBold, 11, KZ_FONT_STYLE_BOLD}, {kLarge, 14, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.handle);
    EXPECT_EQ(name_of(fonts_.get(), c.handle), L"KZPalm");
    long size = 0, style = -1, sized = 0;
    FontFamilyConstants family = KZ_FONT_FAMILY_SWISS;
    EXPECT_HRESULT_SUCCEEDED(fonts_->GetFontSize(c.handle, &size));
    EXPECT_EQ(size, c.size);
    EXPECT_HRESULT_SUCCEEDED(fonts_->GetFontStyle(c.handle, &style));
    EXPECT_EQ(style, c.style);
    EXPECT_HRESULT_SUCCEEDED(fonts_->GetFontFamily(c.handle, &family));
    EXPECT_EQ(family, KZ_FONT_FAMILY_UNKNOWN);
    EXPECT_HRESULT_SUCCEEDED(fonts_->SetFontSize(c.handle, 30, &sized));
    EXPECT_EQ(sized, c.handle);
    EXPECT_HRESULT_SUCCEEDED(fonts_->GetFontSize(sized, &size));
    EXPECT_EQ(size, c.size);
    VARIANT_BOOL latin1 = VARIANT_FALSE, past = VARIANT_TRUE;
    EXPECT_HRESULT_SUCCEEDED(fonts_->FontSupportsRange(c.handle, 32, 255, &latin1));
    EXPECT_HRESULT_SUCCEEDED(fonts_->FontSupportsRange(c.handle, 32, 256, &past));
    EXPECT_EQ(latin1, VARIANT_TRUE);
    EXPECT_EQ(past, VARIANT_FALSE);
  }
}

// Widths add up glyph by glyph: "Hi" is 8 and its "H" alone 6, which leaves 2 for the "i". A
// length of -1 measures to the end, and a length past the end is cut to what is left, so "WHi"
// from offset 1 with length 50 gives the 8 of "Hi". The height stays 11 even where nothing is
// measured.
TEST_F(FontManager, MeasuresTheRegularFont) {
  struct Case {
    const char* what;
    std::u16string text;
    long offset, length, width;
  } cases[] = {
      {"Hi", u"Hi", 0, -1, 8},
      {"space", u" ", 0, -1, 2},
      {"W", u"W", 0, -1, 8},
      {"below 9 adds nothing", u"H\x01i", 0, -1, 8},
      {"no counterpart adds nothing", u"H\u4E00i", 0, -1, 8},
      {"quote mark through Windows-1252", u"\u2018", 0, -1, width_of(kRegular, "\x91")},
      {"offset and length", u"WHi", 1, 1, 6},
      {"length past the end", u"WHi", 1, 50, 8},
      {"negative offset measures nothing", u"WHi", -1, 2, 0},
      {"offset past the end measures nothing", u"WHi", 3, 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Ref<HostString> string(wide(c.text));
    long w = -1, h = -1;
    ASSERT_HRESULT_SUCCEEDED(internal_->GetStringBounds(kRegular, string.get(), c.offset, c.length, &w, &h));
    EXPECT_EQ(w, c.width);
    EXPECT_EQ(h, 11);
  }
  long w = -1, h = -1;
  EXPECT_HRESULT_SUCCEEDED(internal_->GetStringBounds(kRegular, nullptr, 0, -1, &w, &h));
  EXPECT_EQ(w, 0);
  Ref<HostString> narrow(text("Hi"));
  EXPECT_HRESULT_SUCCEEDED(internal_->GetStringBounds(0, narrow.get(), 0, -1, &w, &h));  // tag 0 reads as 1
  EXPECT_EQ(w, 8);
}

TEST_F(FontManager, BadAndForeignHandlesFail) {
  // A handle can be bad in two ways: its top byte names no foundry (5, or 0xFF in -1), or it does
  // and the low 24 bits name no font there (999 under tag 1, 0xFFF000 under tag 2).
  long handles[] = {0x05000000, -1, 0x01000000 + 999, 0x02FFF000};
  for (long handle : handles) {
    SCOPED_TRACE(handle);
    long value = 0;
    FontFamilyConstants family;
    BSTR name = nullptr;
    VARIANT_BOOL yes;
    EXPECT_EQ(fonts_->GetFontSize(handle, &value), E_FAIL);
    EXPECT_EQ(fonts_->GetFontStyle(handle, &value), E_FAIL);
    EXPECT_EQ(fonts_->GetFontFamily(handle, &family), E_FAIL);
    EXPECT_EQ(fonts_->GetFontName(handle, &name), E_FAIL);
    EXPECT_EQ(fonts_->FontSupportsRange(handle, 32, 127, &yes), E_FAIL);
    EXPECT_EQ(fonts_->SetFontSize(handle, 12, &value), E_FAIL);
  }
  Ref<IFontFoundry> foundry;
  EXPECT_EQ(fonts_->GetFoundryFromHandle(0x05000000, foundry.put()), E_FAIL);
}

TEST_F(FontManager, FoundriesByTag) {
  // The top byte of a handle picks the foundry, and 0 picks the same one as 1. Raw pointers are
  // compared, so repeated calls have to return the same interface pointer, not merely an
  // equivalent object.
  Ref<IFontFoundry> cmf, native, zero;
  ASSERT_HRESULT_SUCCEEDED(fonts_->GetFoundryFromHandle(kRegular, cmf.put()));
  ASSERT_HRESULT_SUCCEEDED(fonts_->GetFoundryFromHandle(0x02000000, native.put()));
  ASSERT_HRESULT_SUCCEEDED(fonts_->GetFoundryFromHandle(0, zero.put()));
  EXPECT_EQ(cmf.get(), zero.get());
  EXPECT_NE(cmf.get(), native.get());
  Ref<IFontFoundry2> cmf2;
  ASSERT_HRESULT_SUCCEEDED(cmf->QueryInterface(IID_IFontFoundry2, cmf2.put_void()));
  long handle = -1;
  EXPECT_EQ(cmf2->GetFont(nullptr, -1, KZ_TRI_DONTCARE, KZ_TRI_DONTCARE, KZ_TRI_DONTCARE, 11, -1, -1, &handle),
            E_NOTIMPL);
  // The foundry speaks local handles: only the low 24 bits count.
  long size = 0;
  EXPECT_HRESULT_SUCCEEDED(cmf->GetFontSize(2, &size));
  EXPECT_EQ(size, 14);
  EXPECT_EQ(cmf->GetFontSize(999, &size), E_FAIL);
}

// Asks for a font that covers 32 to 127, with a null name passed on as a null BSTR. The handle is
// returned even after a failed call, and is -1 if nothing was written to it.
long choose(IFontManager3* fonts, const wchar_t* name, long size, TriBooleanConstants bold = KZ_TRI_FALSE) {
  BSTR text = name ? SysAllocString(name) : nullptr;
  long handle = -1;
  EXPECT_HRESULT_SUCCEEDED(fonts->GetFont2(text, -1, KZ_TRI_DONTCARE, bold, KZ_TRI_FALSE, size, 32, 127, &handle));
  SysFreeString(text);
  return handle;
}

TEST_F(FontManager, ChoosesByNameStyleAndSize) {
  long tahoma = choose(fonts_.get(), L"Tahoma", 11);
  EXPECT_EQ(static_cast<unsigned long>(tahoma) >> 24, 2u) << "a real Tahoma wins";
  EXPECT_EQ(name_of(fonts_.get(), tahoma), L"Tahoma");
  long size = 0;
  EXPECT_HRESULT_SUCCEEDED(fonts_->GetFontSize(tahoma, &size));
  EXPECT_EQ(size, 11) << "a scalable face takes the size asked for";

  // The 14-pixel font is compared as if it were 15. A request for 14 is then 1 away from kLarge
  // and 3 from kRegular; 15 is 0 away against 4; 13 is 2 away from both, and the earlier font
  // wins.
  struct Case {
    const wchar_t* what;
    const wchar_t* name;
    long size;
    TriBooleanConstants bold;
    long handle;
  } cases[] = {
      {L"no such name: the built-in font wins ties", L"No Such Font", 11, KZ_TRI_FALSE, kRegular},
      {L"no name at all", nullptr, 11, KZ_TRI_FALSE, kRegular},
      {L"bold", L"KZPalm", 11, KZ_TRI_TRUE, kBold},
      {L"14 pixels", L"KZPalm", 14, KZ_TRI_FALSE, kLarge},
      {L"15 pixels: the 14-pixel font scored as 15", L"KZPalm", 15, KZ_TRI_FALSE, kLarge},
      {L"13 pixels: a tie, the earlier font", L"KZPalm", 13, KZ_TRI_FALSE, kRegular},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(choose(fonts_.get(), c.name, c.size, c.bold), c.handle);
  }
  // The same request answers from the cache.
  EXPECT_EQ(choose(fonts_.get(), L"Tahoma", 11), tahoma);
  long again = -1;
  BSTR palm = SysAllocString(L"KZPalm");
  EXPECT_HRESULT_SUCCEEDED(fonts_->GetFont(palm, -1, VARIANT_FALSE, VARIANT_TRUE, VARIANT_FALSE, 11, -1, -1, &again));
  SysFreeString(palm);
  EXPECT_EQ(again, kBold);
}

TEST_F(FontManager, NoAcceptableFontIsHandleZero) {
  long handle = -1;
  // Success with handle 0 is the answer for no match, so a caller has to look at the handle and
  // not at the HRESULT. Passing that 0 on would not fail: tag 0 reads as 1, so it stands for the
  // regular built-in font.
  EXPECT_EQ(
      fonts_->GetFont2(nullptr, -1, KZ_TRI_DONTCARE, KZ_TRI_DONTCARE, KZ_TRI_DONTCARE, 11, 0x4E00, 0x4E01, &handle),
      S_OK);
  EXPECT_EQ(handle, 0);
}

// The cookie carries the position from one call to the next. The loop ends at anything other than
// S_OK, so an error partway gives a shorter list, not a test failure.
std::vector<long> handles_of(IFontList* list) {
  std::vector<long> handles;
  long cookie = 0, handle = 0;
  for (HRESULT hr = list->EnumFirstFont(&cookie, &handle); hr == S_OK; hr = list->EnumNextFont(&cookie, &handle)) {
    handles.push_back(handle);
  }
  return handles;
}

TEST_F(FontManager, FontListsFilterBothFoundries) {
  Ref<IFontList> all;
  ASSERT_HRESULT_SUCCEEDED(
      fonts_->GetFontList2(-1, KZ_TRI_DONTCARE, KZ_TRI_DONTCARE, KZ_TRI_DONTCARE, -1, -1, -1, all.put()));
  std::vector<long> every = handles_of(all.get());
  Ref<IFontFoundry> native;
  ASSERT_HRESULT_SUCCEEDED(fonts_->GetFoundryFromHandle(0x02000000, native.put()));
  Ref<IFontList> faces;
  ASSERT_HRESULT_SUCCEEDED(native->QueryInterface(IID_IFontList, faces.put_void()));
  std::vector<long> native_faces = handles_of(faces.get());
  // This has to be an assertion, because the lines below index into the vector: built-in fonts
  // first, then the system's in their foundry's own order.
  ASSERT_EQ(every.size(), 3 + native_faces.size());
  EXPECT_EQ(every[0], kRegular);
  EXPECT_EQ(every[1], kBold);
  EXPECT_EQ(every[2], kLarge);
  // The foundry lists local handles and the manager's list adds the tag, so a local 0x1000 would
  // appear as 0x02001000.
  for (size_t i = 0; i < native_faces.size(); ++i) EXPECT_EQ(every[3 + i], 0x02000000 | native_faces[i]);

  Ref<IFontList> bold_11;
  ASSERT_HRESULT_SUCCEEDED(
      fonts_->GetFontList(-1, VARIANT_FALSE, VARIANT_TRUE, VARIANT_FALSE, 11, 32, 255, bold_11.put()));
  std::vector<long> bold = handles_of(bold_11.get());
  ASSERT_FALSE(bold.empty());
  EXPECT_EQ(bold[0], kBold);
  for (long handle : bold) {
    long style = 0;
    EXPECT_HRESULT_SUCCEEDED(fonts_->GetFontStyle(handle, &style));
    EXPECT_EQ(style & (KZ_FONT_STYLE_BOLD | KZ_FONT_STYLE_FIXEDWIDTH), KZ_FONT_STYLE_BOLD);
  }
  long cookie = 0, handle = 0;
  Ref<IFontList> none;
  // A filter that nothing passes still yields a list object; its emptiness shows as S_FALSE from
  // the first enumeration call.
  ASSERT_HRESULT_SUCCEEDED(
      fonts_->GetFontList2(-1, KZ_TRI_DONTCARE, KZ_TRI_DONTCARE, KZ_TRI_DONTCARE, 11, 0x4E00, 0x4E00, none.put()));
  EXPECT_EQ(none->EnumFirstFont(&cookie, &handle), S_FALSE);
}

TEST_F(FontManager, NativeHandlesCarryFaceVariantAndSize) {
  long tahoma = choose(fonts_.get(), L"Tahoma", 11);
  long bigger = 0, size = 0;
  ASSERT_HRESULT_SUCCEEDED(fonts_->SetFontSize(tahoma, 20, &bigger));
  // The low ten bits hold the size, so resizing swaps them and keeps the rest: 11 (0x00B) becomes
  // 20 (0x014) with face and tag unchanged.
  EXPECT_EQ(bigger, (tahoma & ~0x3FFL) | 20);
  EXPECT_HRESULT_SUCCEEDED(fonts_->GetFontSize(bigger, &size));
  EXPECT_EQ(size, 20);
  long refused = -1;
  // Size 0 is refused, and the out value is set to 0 even though the call fails.
  EXPECT_EQ(fonts_->SetFontSize(tahoma, 0, &refused), E_FAIL);
  EXPECT_EQ(refused, 0);
  Ref<HostString> hi(text("Hi"));
  long w11 = 0, h11 = 0, w20 = 0, h20 = 0;
  EXPECT_HRESULT_SUCCEEDED(internal_->GetStringBounds(tahoma, hi.get(), 0, -1, &w11, &h11));
  EXPECT_HRESULT_SUCCEEDED(internal_->GetStringBounds(bigger, hi.get(), 0, -1, &w20, &h20));
  EXPECT_GT(w11, 0);
  EXPECT_GT(w20, w11);
  EXPECT_GT(h20, h11);
  long style = -1;
  // Bits 10 and 11 (0xC00) select the bold and italic variants, so setting both in the handle
  // changes the style without a new font request.
  EXPECT_HRESULT_SUCCEEDED(fonts_->GetFontStyle(tahoma | 0xC00, &style));
  EXPECT_EQ(style & 3, KZ_FONT_STYLE_BOLD | KZ_FONT_STYLE_ITALIC);
}

TEST_F(FontManager, FitString) {
  long dots = width_of(kRegular, "..."), whole = width_of(kRegular, "Hello world");
  // A width of exactly the dots still gives an empty string, not bare dots.
  struct Case {
    const char* what;
    long width;
    std::wstring expected;
  } cases[] = {
      {"narrower than the dots", dots - 1, L""},   {"exactly the dots", dots, L""},
      {"the whole string", whole, L"Hello world"}, {"wider", whole + 10, L"Hello world"},
      {"one pixel short", whole - 1, L""},  // filled in below
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.what);
    BSTR in = SysAllocString(L"Hello world"), out = nullptr;
    ASSERT_HRESULT_SUCCEEDED(fonts_->FitString(kRegular, c.width, in, &out));
    std::wstring result = out ? out : L"";
    // This row's answer depends on glyph widths, so it is worked out here: characters are dropped
    // from the end until the rest fits in the width less the dots.
    if (c.width == whole - 1) {
      // The longest start that leaves room for the dots.
      std::string prefix = "Hello world";
      while (!prefix.empty() && width_of(kRegular, prefix.c_str()) > c.width - dots) prefix.pop_back();
      c.expected = std::wstring(prefix.begin(), prefix.end()) + L"...";
      EXPECT_LE(width_of(kRegular, std::string(result.begin(), result.end()).c_str()), c.width);
    }
    EXPECT_EQ(result, c.expected);
    SysFreeString(in);
    SysFreeString(out);
  }
  Ref<HostString> fitted;
  // Null text gives an empty HostString, not a null one, so Length can be called on the result.
  ASSERT_HRESULT_SUCCEEDED(internal_->FitString(kRegular, 100, nullptr, fitted.put()));
  EXPECT_EQ(fitted->Length(), 0u);
}

TEST_F(FontManager, WrappedStringBounds) {
  BSTR text = SysAllocString(L"one two three four");
  long w = 0, h = 0;
  ASSERT_HRESULT_SUCCEEDED(fonts_->GetWrappedStringBounds(kRegular, text, width_of(kRegular, "one two"), &w, &h));
  EXPECT_EQ(w, width_of(kRegular, "one two"));
  EXPECT_EQ(h, 3 * 11);  // "one two", "three", "four"
  EXPECT_EQ(fonts_->GetWrappedStringBounds(0x05000000, text, 50, &w, &h), E_FAIL);
  SysFreeString(text);
}

TEST_F(FontManager, DefaultFontIsTheTahomaRequest) {
  Ref<ICanvas2> canvas(this->canvas(8, 8));
  ASSERT_HRESULT_SUCCEEDED(canvas->Reset());
  long font = 0;
  canvas->get_CurrentFont(&font);
  EXPECT_EQ(font, choose(fonts_.get(), L"Tahoma", 11));
}

TEST_F(FontManager, FontDescriptions) {
  Ref<HostString> name(text("KZPalm"));
  HostString* described = name.get();
  // The description calls take the name as an in-out pointer, so described needs a reference of
  // its own beside the one that name holds. The Release near the end drops whichever string is
  // there by then.
  described->AddRef();
  // Bit 0 of the style asks for bold, as the result kBold shows; 0x10000 comes back set in both
  // directions.
  long size = 11, style = 0x10001, handle = 0;
  ASSERT_HRESULT_SUCCEEDED(
      host_.module()->ApplyFontDescription(fonts_.get(), nullptr, &described, &size, &style, &handle));
  EXPECT_EQ(handle, kBold);
  EXPECT_EQ(size, 11);
  EXPECT_EQ(style, 0x10001);
  // Now the other direction: the handle is the input, and size and style are written over, 11
  // becoming 14 and 0x10001 becoming 0x10000.
  handle = kLarge;
  ASSERT_HRESULT_SUCCEEDED(
      host_.module()->ReadFontDescription(fonts_.get(), nullptr, &described, &size, &style, &handle));
  EXPECT_EQ(size, 14);
  EXPECT_EQ(style, 0x10000);
  ASSERT_NE(described, nullptr);
  EXPECT_EQ(described->Length(), 6u);
  described->Release();
  described = nullptr;
  EXPECT_EQ(host_.module()->ReadFontDescription(nullptr, nullptr, &described, &size, &style, &handle), E_INVALIDARG);
}

}  // namespace
}  // namespace kztest
