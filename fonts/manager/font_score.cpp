/*
 * Turns a request and a font's traits into one 32-bit number in which each stronger trait
 * outweighs the sum of the weaker ones, so comparing scores compares traits in order of
 * importance. A separate yes-or-no test serves font lists.
 */
#include "fonts/manager/font_score.h"

#include <algorithm>
#include <cstdlib>

namespace kz {

namespace {
bool tri_matches(int tri, bool value) { return tri == kTriDontCare || (tri == kTriTrue) == value; }
}  // namespace

// Halves for each unit of distance: 12 requested against 14 gives 0x10000 >> 2 = 0x4000. From a
// distance of 16 on the score is 0, which also keeps the shift count small.
uint32_t size_score(long requested, long font_size) {
  if (requested == -1) return 0;
  if (font_size == 0) return 0x10000;
  long d = std::labs(requested - font_size);
  return d < 16 ? 0x10000u >> d : 0;
}

uint32_t font_score(const FontRequestTraits& request, const FontTraits& font) {
  uint32_t score = 0;
  if (font.name_matches) score += 0x80000000u;
  if (request.family != -1 && request.family == font.family) score += 0x20000000u;
  if (tri_matches(request.fixed, font.fixed)) score += 0x10000000u;
  if (tri_matches(request.bold, font.bold)) score += 0x01000000u;
  if (tri_matches(request.italic, font.italic)) score += 0x01000000u;
  return score + size_score(request.size, font.size);
}

// For a request of 13 and a font of 12, the plain score has 0x8000 for size and the second try, at
// 13, has 0x10000.
uint32_t bitmap_font_score(const FontRequestTraits& request, FontTraits font, int version) {
  uint32_t score = font_score(request, font);
  if (version >= 3) return score;
  font.size += 1;
  return std::max(score, font_score(request, font));
}

bool font_matches(const FontRequestTraits& request, const FontTraits& font) {
  return (request.family == -1 || request.family == font.family) && tri_matches(request.fixed, font.fixed) &&
         tri_matches(request.bold, font.bold) && tri_matches(request.italic, font.italic) &&
         (request.size == -1 || font.size == 0 || request.size == font.size);
}

}  // namespace kz
