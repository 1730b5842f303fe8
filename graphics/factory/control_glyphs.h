#pragma once
// The pictures of the built-in control images, drawn here pixel by pixel: each pixel
// names a colour role (or none, where the image is transparent), so the same picture
// takes the colours in force when it is first asked for.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace kz {

enum class GlyphRole : uint8_t {
  none,    // not drawn: the mask colour
  frame,   // dark outlines and arrow heads
  shaft,   // the middle grey of scroll shafts, and disabled marks
  light,   // light edges
  shadow,  // shaded edges
  face,    // button faces
  paper,   // the window background
};

struct Glyph {
  int width = 0, height = 0;
  std::vector<GlyphRole> pixels;  // row after row, top first

  GlyphRole at(int x, int y) const { return pixels[static_cast<size_t>(y * width + x)]; }
};

constexpr int kGlyphCount = 32;  // identifiers 0 to 31, in the order of ImageFactoryIdConstants

// The picture of identifier id (0 to 31); an empty glyph for any other.
Glyph control_glyph(int id);

}  // namespace kz
