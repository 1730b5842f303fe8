/*
 * Resolves an offset and length against a HostString into a pointer and count that borrow the
 * string's own characters.
 */
#include "fonts/text_range.h"

namespace kz {

TextRange text_range(HostString* text, long offset, long length) {
  TextRange range;
  if (!text) return range;
  const void* chars = nullptr;
  BOOL wide = FALSE;
  if (FAILED(text->GetChars(&chars, &wide)) || !chars) return range;
  long total = static_cast<long>(text->Length());
  if (offset < 0 || offset > total - 1) return range;
  // Comparing with total - offset avoids overflow in offset + length. With 6 characters, offset 2
  // and length -1 give 4.
  if (length < 0 || length > total - offset) length = total - offset;
  range.wide = wide != FALSE;
  range.chars = static_cast<const uint8_t*>(chars) + static_cast<size_t>(offset) * (range.wide ? 2 : 1);
  range.length = static_cast<size_t>(length);
  return range;
}

}  // namespace kz

namespace kz {

std::u16string code_units(HostString* text) {
  TextRange all = text_range(text, 0, -1);
  return all.visit([](const auto* chars, size_t n) { return std::u16string(chars, chars + n); });
}

}  // namespace kz
