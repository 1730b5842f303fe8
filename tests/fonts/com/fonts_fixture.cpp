/*
 * Gets one font manager from the shell before each test and holds it through a public and an
 * internal interface. Text is then judged in two separate ways: widths are asked of the manager,
 * while drawn pixels are compared with glyphs parsed straight from the module's resources.
 * expect_text puts the question to ink for each pixel of its area. Texts and widths need SetUp to
 * have run; reading a built-in font needs only kzcore.dll to be loaded.
 */
#include "tests/fonts/com/fonts_fixture.h"

namespace kztest {

void FontsTest::SetUp() {
  GraphicsTest::SetUp();
  ASSERT_HRESULT_SUCCEEDED(host_.create(L"CShell", shell_.put()));
  Ref<IFontManager> manager;
  ASSERT_HRESULT_SUCCEEDED(shell_->get_FontManager(manager.put()));
  ASSERT_HRESULT_SUCCEEDED(manager->QueryInterface(IID_IFontManager3, fonts_.put_void()));
  ASSERT_HRESULT_SUCCEEDED(manager->QueryInterface(__uuidof(kz::IFontManagerInternal), internal_.put_void()));
}

HostString* FontsTest::text(const char* chars) {
  HostString* result = nullptr;
  EXPECT_HRESULT_SUCCEEDED(host_.runtime()->CreateStringA(chars, &result));
  return result;
}

HostString* FontsTest::wide(const std::u16string& chars) {
  HostString* result = nullptr;
  EXPECT_HRESULT_SUCCEEDED(host_.runtime()->CreateStringW(reinterpret_cast<const WCHAR*>(chars.data()),
                                                          static_cast<UINT>(chars.size()), &result));
  return result;
}

long FontsTest::width_of(long font, const char* chars) {
  Ref<HostString> string(text(chars));
  long w = -1, h = -1;
  EXPECT_HRESULT_SUCCEEDED(internal_->GetStringBounds(font, string.get(), 0, -1, &w, &h));
  return w;
}

kz::cmf::Font FontsTest::builtin(int id) {
  HMODULE module = GetModuleHandleW(L"kzcore.dll");
  HRSRC resource = module ? FindResourceW(module, MAKEINTRESOURCEW(id), L"TCMF") : nullptr;
  HGLOBAL loaded = resource ? LoadResource(module, resource) : nullptr;
  const void* data = loaded ? LockResource(loaded) : nullptr;
  kz::cmf::Font font;
  EXPECT_TRUE(data && kz::cmf::Font::parse(static_cast<const uint8_t*>(data), SizeofResource(module, resource), &font));
  return font;
}

bool FontsTest::ink(const kz::cmf::Font& font, const char* chars, int x0, int y0, int x, int y) {
  int at = x0;
  for (const char* c = chars; *c; ++c) {
    kz::cmf::Glyph g = font.glyph(static_cast<uint8_t>(*c));
    int col = x - at, row = y - y0;
    if (col >= 0 && col < g.width && row >= 0 && row < font.height()) {
      // Rows are packed with the leftmost pixel in the highest bit: column 10 is in byte 1 under
      // the mask 0x80 >> 2 = 0x20.
      return g.bits[row * g.row_bytes + col / 8] & (0x80 >> (col % 8));
    }
    // A glyph's width is also its advance, so glyph cells do not overlap and the first cell hit
    // decides.
    at += g.width;
  }
  return false;
}

void FontsTest::expect_text(ICanvas* canvas, const kz::cmf::Font& font, const char* chars, int x0, int y0, short w,
                            short h, long pen, long background, RECT clip) {
  int wrong = 0;
  for (short y = 0; y < h; ++y) {
    for (short x = 0; x < w; ++x) {
      POINT p = {x, y};
      bool inked = ink(font, chars, x0, y0, x, y) && PtInRect(&clip, p);
      long expected = inked ? pen : background;
      long actual = pixel(canvas, x, y);
      // Counting goes on past five, but only the first five differences are printed.
      if (actual != expected && ++wrong <= 5) {
        ADD_FAILURE() << "pixel " << x << "," << y << " is " << std::hex << actual << ", expected " << expected;
      }
    }
  }
  EXPECT_EQ(wrong, 0);
}

}  // namespace kztest
