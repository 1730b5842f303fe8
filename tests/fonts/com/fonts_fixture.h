#pragma once
// The shell's font manager, the built-in fonts' glyphs read from the module's own
// resources, and helpers to make texts and compare drawn pixels with glyphs.
#include <windows.h>

#include <string>
#include <vector>

#include "fonts/cmf/cmf_font.h"
#include "fonts/manager/font_manager_internal.h"
#include "tests/graphics/graphics_fixture.h"

namespace kztest {

constexpr long kRegular = 0x01000000, kBold = 0x01000001, kLarge = 0x01000002;  // the built-in fonts

class FontsTest : public GraphicsTest {
 public:
  void SetUp() override;

  // A new 8-bit or 16-bit HostString.
  HostString* text(const char* chars);
  HostString* wide(const std::u16string& chars);
  long width_of(long font, const char* chars);

  // The built-in font of resource id (1 to 3) as the module carries it.
  static kz::cmf::Font builtin(int id);
  // Whether (x, y) is ink when chars are drawn at (x0, y0) in font.
  static bool ink(const kz::cmf::Font& font, const char* chars, int x0, int y0, int x, int y);
  // Every pixel of the w by h area compared: ink (inside clip) in pen, the rest in background.
  static void expect_text(ICanvas* canvas, const kz::cmf::Font& font, const char* chars, int x0, int y0, short w,
                          short h, long pen, long background, RECT clip = {-32768, -32768, 32767, 32767});

  Ref<IShell> shell_;
  Ref<IFontManager3> fonts_;
  Ref<kz::IFontManagerInternal> internal_;
};

}  // namespace kztest
