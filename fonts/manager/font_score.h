#pragma once
// How well one font answers a request: a sum of fixed parts, name first, then
// coverage, family, pitch, weight and slant, and the nearness of the size.
#include <cstdint>

namespace kz {

enum Tri : int { kTriFalse = 0, kTriTrue = 1, kTriDontCare = 2 };

struct FontRequestTraits {
  long family = -1;  // -1: any
  int fixed = kTriDontCare, bold = kTriDontCare, italic = kTriDontCare;
  long size = -1;  // -1: any
};

struct FontTraits {
  bool name_matches = false;  // the request has a name and it is the font's
  long family = 0;
  bool fixed = false, bold = false, italic = false;
  long size = 0;  // 0: any size
};

constexpr uint32_t kCoversBasicLatin = 0x40000000;

uint32_t size_score(long requested, long font_size);
// Without the basic-Latin part, which the caller adds.
uint32_t font_score(const FontRequestTraits& request, const FontTraits& font);
// A bitmap font that states its height without the leading pixel scores as the
// better of its size and its size + 1.
uint32_t bitmap_font_score(const FontRequestTraits& request, FontTraits font, int version);

// Whether a font belongs in a list of fonts with the request's traits.
bool font_matches(const FontRequestTraits& request, const FontTraits& font);

}  // namespace kz
