// Text drawn on canvases, compared pixel for pixel with the glyph bitmaps.
#include <cstring>

#include "graphics/canvas/win32_canvas_internal.h"
#include "tests/fonts/com/fonts_fixture.h"

namespace kztest {
namespace {

using CanvasText = FontsTest;

// The caller owns the string and frees it with SysFreeString once the drawing calls are done with
// it.
BSTR bstr(const wchar_t* text) { return SysAllocString(text); }

struct Drawn {
  const char* what;
  short depth;  // of the image drawn into: each takes another drawing path
};

// The same text must give the same pixels whichever way the canvas reaches the image. The expected
// ones come from the glyph bitmaps of builtin(1), the font that kRegular selects.
TEST_F(CanvasText, TextOnImagesOfEveryDepth) {
  kz::cmf::Font font = builtin(1);
  const Drawn cases[] = {
      {"24-bit bits written directly", 24}, {"32-bit", 32}, {"16-bit by blits", 16}, {"8-bit pixel by pixel", 8}};
  for (const Drawn& c : cases) {
    SCOPED_TRACE(c.what);
    // The new variable hides the fixture's method of the same name even in its own initializer,
    // hence this->.
    Ref<IImage> image(this->image(24, 16, c.depth));
    Ref<ICanvas> canvas(canvas_of(image.get()));
    fill(canvas.get(), kWhite);
    canvas->put_CurrentFont(kRegular);
    canvas->put_PenColor(kRed);
    BSTR hi = bstr(L"Hi W");
    ASSERT_HRESULT_SUCCEEDED(canvas->DrawText(3, 2, hi));
    SysFreeString(hi);
    expect_text(canvas.get(), font, "Hi W", 3, 2, 24, 16, kRed, kWhite);
  }
}

TEST_F(CanvasText, TransparentOverWhatIsThere) {
  kz::cmf::Font font = builtin(2);
  // The blue background is also what expect_text looks for between the ink, so a text background
  // painted by DrawText would show up.
  Ref<ICanvas2> canvas(this->canvas(20, 14, kBlue));
  canvas->put_CurrentFont(kBold);
  canvas->put_PenColor(kGreen);
  BSTR text = bstr(L"Ok");
  ASSERT_HRESULT_SUCCEEDED(canvas->DrawText(1, 1, text));
  SysFreeString(text);
  expect_text(canvas.get(), font, "Ok", 1, 1, 20, 14, kGreen, kBlue);
}

TEST_F(CanvasText, ClippedOffsetAndRanged) {
  kz::cmf::Font font = builtin(1);
  // A length of -1 runs to the end of the text, and one that is too long is cut there: offset 1
  // with length 99 shows "iW". The first clip covers x 5 to 10 and y 3 to 7, through the middle of
  // glyphs. The last ends at x = 2, just where the text starts.
  struct Case {
    const char* what;
    short clip_x, clip_y, clip_w, clip_h;
    short x_offset;
    long offset, length;
    const char* shown;
  } cases[] = {
      {"clip cuts glyphs in two", 5, 3, 6, 5, 0, 0, -1, "HiW"},
      {"offset moves the text", 0, 0, 30, 16, 4, 0, -1, "HiW"},
      {"a range of the text", 0, 0, 30, 16, 0, 1, 1, "i"},
      {"a range running past the end", 0, 0, 30, 16, 0, 1, 99, "iW"},
      {"clip wholly left of the text", 0, 0, 2, 16, 0, 0, -1, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Ref<ICanvas2> canvas(this->canvas(30, 16));
    canvas->put_CurrentFont(kRegular);
    canvas->put_PenColor(kBlack);
    canvas->SetClipRect(c.clip_x, c.clip_y, c.clip_w, c.clip_h);
    canvas->put_XOffset(c.x_offset);
    BSTR text = bstr(L"HiW");
    ASSERT_HRESULT_SUCCEEDED(canvas->DrawTextRange(2, 1, text, c.offset, c.length));
    SysFreeString(text);
    // The offset and the clip are undone before the pixels are compared, since expect_text covers
    // the whole 30 by 16 canvas in plain coordinates. The clip of the case is passed to it
    // instead.
    canvas->put_XOffset(0);
    canvas->SetClipRect(0, 0, 30, 16);
    int x0 = 2 + c.x_offset;  // a range starts where it is drawn
    RECT clip = {c.clip_x, c.clip_y, c.clip_x + c.clip_w, c.clip_y + c.clip_h};
    expect_text(canvas.get(), font, c.shown, x0, 1, 30, 16, kBlack, kWhite, clip);
  }
}

// The canvas keeps the row order it probed for the DIB section in its device context: other
// sections of the same size selected in its place, either way up and of either depth, must
// each be probed anew, or the text lands upside down.
TEST_F(CanvasText, RowOrderFollowsTheSectionSelected) {
  kz::cmf::Font font = builtin(1);
  Ref<ICanvas2> canvas(this->canvas(30, 16));
  canvas->put_CurrentFont(kRegular);
  canvas->put_PenColor(kBlue);
  BSTR text = bstr(L"HiW");
  // This first drawing makes the canvas probe its own section, so there is a remembered row order
  // that could be wrongly reused below.
  ASSERT_HRESULT_SUCCEEDED(canvas->DrawText(2, 1, text));  // the image's own section
  expect_text(canvas.get(), font, "HiW", 2, 1, 30, 16, kBlue, kWhite);
  // The internal interface hands out the canvas's device context, which lets the test swap the
  // bitmap without the canvas being told.
  Ref<kz::IWin32CanvasInternal> device;
  ASSERT_HRESULT_SUCCEEDED(canvas->QueryInterface(__uuidof(kz::IWin32CanvasInternal), device.put_void()));
  HDC dc = nullptr;
  device->get_DC(&dc);
  ASSERT_TRUE(dc);
  const struct {
    const char* what;
    WORD depth;
    LONG height;  // negative: top-down
  } sections[] = {{"32-bit bottom-up", 32, 16}, {"32-bit top-down", 32, -16}, {"24-bit bottom-up", 24, 16}};
  for (const auto& c : sections) {
    SCOPED_TRACE(c.what);
    BITMAPINFO info = {};
    // A positive height makes a bottom-up section, a negative one a top-down section.
    info.bmiHeader = {sizeof(BITMAPINFOHEADER), 30, c.height, 1, c.depth, BI_RGB, 0, 0, 0, 0, 0};
    void* bits = nullptr;
    HBITMAP section = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    ASSERT_TRUE(section);
    // Fills the section with white. DIB rows are padded to 4 bytes: 30 pixels of 24 bits take 90
    // bytes, so 92 a row, while 32-bit rows take exactly 120.
    std::memset(bits, 0xFF, static_cast<size_t>((30 * c.depth / 8 + 3) / 4 * 4) * 16);
    HGDIOBJ original = SelectObject(dc, section);
    EXPECT_HRESULT_SUCCEEDED(canvas->DrawText(4, 3, text));
    expect_text(canvas.get(), font, "HiW", 4, 3, 30, 16, kBlue, kWhite);
    // GDI does not delete a bitmap that is still selected into a device context, so the original
    // goes back first.
    SelectObject(dc, original);
    DeleteObject(section);
  }
  SysFreeString(text);
}

TEST_F(CanvasText, WideTextThroughWindows1252) {
  kz::cmf::Font font = builtin(1);
  Ref<ICanvas2> canvas(this->canvas(20, 12));
  canvas->put_CurrentFont(kRegular);
  BSTR quoted = SysAllocString(L"\u2018H\u4E00\u2019");  // the CJK character has no glyph and no width
  ASSERT_HRESULT_SUCCEEDED(canvas->DrawText(1, 0, quoted));
  SysFreeString(quoted);
  // The quotes become 0x91 and 0x92, and the closing one follows 'H' directly because the
  // character between them takes no room. No pen colour is set, so black is the colour a new
  // canvas starts with.
  expect_text(canvas.get(), font, "\x91H\x92", 1, 0, 20, 12, kBlack, kWhite);
}

TEST_F(CanvasText, OnTheScreenCanvas) {
  kz::cmf::Font font = builtin(1);
  Ref<ICanvas> screen;
  ASSERT_HRESULT_SUCCEEDED(shell_->GetScreenCanvas(screen.put()));
  // Brush and pen are both white, so neither the inside nor the outline of the rectangle leaves
  // another colour in the 30 by 16 pixels compared below. What was on the screen before is
  // unknown.
  screen->put_BrushColor(kWhite);
  screen->put_BrushStyle(KZ_BRUSH_FILLED);
  screen->put_PenColor(kWhite);
  screen->DrawRectangle(0, 0, 30, 16);
  screen->put_CurrentFont(kRegular);
  screen->put_PenColor(kRed);
  BSTR text = bstr(L"HiW");
  ASSERT_HRESULT_SUCCEEDED(screen->DrawText(4, 3, text));
  SysFreeString(text);
  expect_text(screen.get(), font, "HiW", 4, 3, 30, 16, kRed, kWhite);
}

// The exact pixels of a system font can't be predicted, so the test counts those that are not
// white, whatever their shade. Enough must lie inside the box GetStringBounds reports, and none
// outside it.
TEST_F(CanvasText, NativeFontsDrawInsideTheirBounds) {
  long tahoma = -1;
  BSTR name = bstr(L"Tahoma");
  ASSERT_HRESULT_SUCCEEDED(
      fonts_->GetFont2(name, -1, KZ_TRI_DONTCARE, KZ_TRI_FALSE, KZ_TRI_FALSE, 11, 32, 127, &tahoma));
  SysFreeString(name);
  long w = 0, h = 0;
  BSTR hi = bstr(L"Hi");
  ASSERT_HRESULT_SUCCEEDED(fonts_->GetStringBounds(tahoma, hi, 0, -1, &w, &h));
  Ref<ICanvas2> canvas(this->canvas(40, 30));
  canvas->put_CurrentFont(tahoma);
  canvas->put_PenColor(kBlack);
  ASSERT_HRESULT_SUCCEEDED(canvas->DrawText(5, 6, hi));
  SysFreeString(hi);
  int inside = 0, outside = 0;
  for (short y = 0; y < 30; ++y) {
    for (short x = 0; x < 40; ++x) {
      // The box starts at the drawing position 5,6 and its right and bottom edges are exclusive.
      bool in = x >= 5 && x < 5 + w && y >= 6 && y < 6 + h;
      if (pixel(canvas.get(), x, y) != kWhite) (in ? inside : outside)++;
    }
  }
  EXPECT_GT(inside, 5);
  EXPECT_EQ(outside, 0);
}

TEST_F(CanvasText, FailuresAndNothingToDraw) {
  Ref<ICanvas2> canvas(this->canvas(10, 10));
  BSTR text = bstr(L"Hi");
  // Neither this handle nor the one below, with index 999, names a loaded font, and DrawText
  // reports that as E_FAIL.
  canvas->put_CurrentFont(0x05000000);
  EXPECT_EQ(canvas->DrawText(0, 0, text), E_FAIL);
  canvas->put_CurrentFont(0x01000000 + 999);
  EXPECT_EQ(canvas->DrawText(0, 0, text), E_FAIL);
  canvas->put_CurrentFont(kRegular);
  EXPECT_HRESULT_SUCCEEDED(canvas->DrawText(0, 0, nullptr));
  EXPECT_HRESULT_SUCCEEDED(canvas->DrawText(0, 20, text));  // below the clip
  // Offset 5 is past the two characters, which leaves an empty range and not an error.
  EXPECT_HRESULT_SUCCEEDED(canvas->DrawTextRange(0, 0, text, 5, 1));
  // All 10 x 10 pixels are still white, so the failed calls above drew nothing either.
  EXPECT_EQ(count(canvas.get(), 10, 10, kWhite), 100);
  // A foundry draws only on canvases of this module.
  Ref<IFontFoundry> foundry;
  ASSERT_HRESULT_SUCCEEDED(fonts_->GetFoundryFromHandle(kRegular, foundry.put()));
  EXPECT_EQ(foundry->DrawText(kRegular, nullptr, 0, 0, text, 0, -1), E_FAIL);
  SysFreeString(text);
}

}  // namespace
}  // namespace kztest
