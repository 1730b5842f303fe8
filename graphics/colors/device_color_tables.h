#pragma once
// The colour tables of the Series 80, Series 60 and UIQ looks, built from one
// role layout and a small scheme per device family.
#include <cstddef>
#include <cstdint>

namespace kz {

struct ColorTable {
  const uint32_t* entries;
  size_t count;
  // The colour of index, 0 beyond the table.
  uint32_t at(uint32_t index) const { return index < count ? entries[index] : 0; }
};

const ColorTable& series80_colors();
const ColorTable& series60_colors();
const ColorTable& uiq_colors();

}  // namespace kz
