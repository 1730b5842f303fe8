/*
 * Resolves a colour that may name a role instead of an RGB value. Plain RGB returns at once;
 * otherwise the group bits choose a table and the low bits an entry in it. The Palm OS and device
 * tables are fixed, while the System group reads one shared table that is refilled when the
 * requested style changes. That table must therefore be refreshed before it is read, as
 * translate_color does.
 */
#include "graphics/colors/logical_colors.h"

#include <windows.h>
#include <algorithm>
#include <iterator>

#include "graphics/colors/device_color_tables.h"

namespace kz {

namespace {

constexpr size_t kSystemCount = 27;
// The two selection colours follow the 25 desktop entries 0 to 24, so these indexes are not
// GetSysColor numbers.
constexpr int kSelectedIndex = 25;
constexpr int kSelectedTextIndex = 26;

// Palm OS user-interface colours, as the device defines them.
constexpr uint32_t kPalmOS[] = {0x000000, 0xFFFFFF, 0x000000, 0x990033, 0xFFFFFF, 0x000000, 0xFFFFFF, 0x000000,
                                0x990033, 0xFFFFFF, 0xFFFFFF, 0x000000, 0x999999, 0x000000, 0x00FFFF, 0x000000,
                                0x000000, 0xFFFFFF, 0x000000, 0xFFFF00, 0x990033, 0x990033, 0xFFFFFF, 0x990033,
                                0xFFFFFF, 0x990033, 0xFFFFFF, 0x00CC00, 0x00CCFF, 0x0000FF};

// The handheld system look of styles 200 to 400: silver, black, navy, grey, white, pale yellow.
constexpr uint32_t kHandheldSystem[kSystemCount] = {
    0xC0C0C0, 0xFFFFFF, 0x990000, 0x808080, 0xFFFFFF, 0xFFFFFF, 0x000000, 0x000000, 0x000000,
    0xFFFFFF, 0xC0C0C0, 0xC0C0C0, 0x808080, 0x990000, 0xFFFFFF, 0xC0C0C0, 0x808080, 0x808080,
    0x000000, 0xC0C0C0, 0xFFFFFF, 0x000000, 0xC0C0C0, 0x000000, 0xCCFFFF, 0x990000, 0xFFFFFF};

// For each system role, the device role of the Series 80, Series 60 and UIQ tables it copies.
constexpr uint8_t kSystemRoleSource[kSystemCount] = {39, 0,  14, 10, 22, 0,  38, 23, 1, 16, 4,  4, 12, 6,
                                                     7,  29, 31, 9,  33, 11, 0,  49, 8, 36, 37, 6, 7};

struct SystemTable {
  uint32_t entries[kSystemCount] = {};
  // -1 marks a table that has not been filled yet.
  long style = -1;
};

SystemTable& system_table() {
  static SystemTable table;
  return table;
}

void fill_from_desktop(uint32_t* entries) {
  for (int i = 0; i < 25; ++i) entries[i] = GetSysColor(i);
  entries[kSelectedIndex] = GetSysColor(COLOR_HIGHLIGHT);
  entries[kSelectedTextIndex] = GetSysColor(COLOR_HIGHLIGHTTEXT);
}

void fill_from_device(uint32_t* entries, const ColorTable& device) {
  // Reads entries without the bounds check of at(), so every source role must stay below 59, the
  // size of the smaller device tables; the highest now is 49. System entry 2 takes role 14, an
  // accent, which is 0x993300 for Series 80.
  for (size_t i = 0; i < kSystemCount; ++i) entries[i] = device.entries[kSystemRoleSource[i]];
}

// False for a style code without a look of its own.
bool fill_system_table(uint32_t* entries, long style) {
  switch (style) {
    case 100: fill_from_desktop(entries); return true;
    case 200:
    case 300:
    case 400: std::copy(std::begin(kHandheldSystem), std::end(kHandheldSystem), entries); return true;
    case 500: fill_from_device(entries, series80_colors()); return true;
    case 600: fill_from_device(entries, series60_colors()); return true;
    case 700: fill_from_device(entries, uiq_colors()); return true;
    default: return false;
  }
}

void refresh_system_table(long style) {
  SystemTable& table = system_table();
  if (table.style == style) return;
  // An unknown style leaves the entries as they were: after 500, a call with 999 keeps the Series
  // 80 colours and the stored style 500.
  if (fill_system_table(table.entries, style)) {
    table.style = style;
  } else if (table.style == -1) {
    fill_system_table(table.entries, 100);  // an unknown first style still gets readable colours
    table.style = 100;
  }
}

uint32_t entry_or_zero(const uint32_t* entries, size_t count, uint32_t index) {
  return index < count ? entries[index] : 0;
}

}  // namespace

bool translate_color(uint32_t color, long style, uint32_t* rgb) {
  // Without bit 31 all the other bits pass through as they are, including 24 to 30.
  if (!(color & 0x80000000u)) {
    *rgb = color;
    return true;
  }
  // Runs for every logical colour, though only the System group depends on style; the other groups
  // give the same result for any style.
  refresh_system_table(style);
  uint32_t index = color & 0x00FFFFFFu;
  // 0x82000006 gives group 0x82 & 0x7F = 2, Series 80, and index 6, hence 0x993300.
  switch (static_cast<ColorGroup>((color >> 24) & 0x7F)) {
    // The last valid index is 26, so 0x8000001B, index 27, gives 0 and still returns true.
    case ColorGroup::System: *rgb = entry_or_zero(system_table().entries, kSystemCount, index); return true;
    case ColorGroup::PalmOS: *rgb = entry_or_zero(kPalmOS, std::size(kPalmOS), index); return true;
    case ColorGroup::Series80: *rgb = series80_colors().at(index); return true;
    case ColorGroup::Series60: *rgb = series60_colors().at(index); return true;
    case ColorGroup::UIQ: *rgb = uiq_colors().at(index); return true;
    default: return false;
  }
}

}  // namespace kz
