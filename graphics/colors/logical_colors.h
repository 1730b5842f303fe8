#pragma once
// Logical colours: a colour with bit 31 set names a role (group in bits 24 to 30,
// index in bits 0 to 23) that each emulated device family paints in its own RGB.
#include <cstdint>

namespace kz {

enum class ColorGroup : uint32_t { System = 0, PalmOS = 1, Series80 = 2, Series60 = 3, UIQ = 4 };

// Turns color into an RGB value (0x00BBGGRR) for the display style code style
// (100 desktop, 200-400 Palm OS, 500 Series 80, 600 Series 60, 700 UIQ).
// An RGB colour comes back unchanged; an index beyond its table gives 0.
// Returns false, leaving *rgb alone, for a group that does not exist.
bool translate_color(uint32_t color, long style, uint32_t* rgb);

// The logical colour of index in group, as scripts write it.
constexpr uint32_t logical_color(ColorGroup group, uint32_t index) {
  return 0x80000000u | (static_cast<uint32_t>(group) << 24) | index;
}

}  // namespace kz
