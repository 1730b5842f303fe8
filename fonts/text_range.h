#pragma once
// The characters of a HostString that an operation works on.
#include <windows.h>
#include <cstddef>
#include <cstdint>

#include "kzcore.h"

namespace kz {

struct TextRange {
  const void* chars = nullptr;
  bool wide = false;
  size_t length = 0;  // characters from chars on

  template <class F>
  auto visit(F f) const {
    return wide ? f(static_cast<const uint16_t*>(chars), length) : f(static_cast<const uint8_t*>(chars), length);
  }
};

// The characters offset .. offset + length - 1 of text: a null text is empty; an
// offset outside the text gives no characters; a negative length, or one running
// past the end, runs to the end.
TextRange text_range(HostString* text, long offset, long length);

}  // namespace kz

#include <string>

namespace kz {

// The code units of a text (8-bit characters widened); empty for a null text.
std::u16string code_units(HostString* text);

}  // namespace kz
