#pragma once
// The module's one text comparison: code unit by code unit as unsigned numbers,
// across 8-bit and 16-bit texts. A missing text counts as empty.
#include <cstddef>
#include <cstdint>

#include "kzcore.h"

namespace kz {

struct TextView {
  const void* chars = nullptr;
  size_t length = 0;
  bool wide = false;
  unsigned at(size_t i) const {
    return wide ? static_cast<const uint16_t*>(chars)[i] : static_cast<const uint8_t*>(chars)[i];
  }
};

TextView view_of(HostString* text);
int compare_text(const TextView& a, const TextView& b);
int compare_text(HostString* a, HostString* b);

}  // namespace kz
