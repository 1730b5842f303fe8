// Any bytes: parsing, measuring, the strip and drawing must stay inside the data.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "fonts/cmf/cmf_font.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<uint8_t> copy(data, data + size);  // exact bounds for the sanitizers
  kz::cmf::Font font;
  if (!kz::cmf::Font::parse(copy.data(), copy.size(), &font)) return 0;
  uint16_t text[64];
  for (int i = 0; i < 64; ++i) text[i] = static_cast<uint16_t>(i * 977);
  kz::cmf::measure(font, text, 64);
  kz::cmf::GlyphStrip strip;
  kz::cmf::build_strip(font, &strip);
  std::vector<uint8_t> pixels(16 * 16 * 4);
  kz::cmf::PixelTarget target{pixels.data(), 64, 4, 0, 0, 16, 16};
  int x = -3;
  kz::cmf::for_each_glyph(font, text, 64, [&](const kz::cmf::Glyph& g) {
    kz::cmf::draw_glyph(g, font.height(), x, -2, target, 0xFFFFFF);
    x += g.width;
  });
  return 0;
}
