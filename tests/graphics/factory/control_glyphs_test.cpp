// The pictures of the built-in control images: each exists, arrows and their twins
// point the way their names say, disabled pictures keep the shape of the enabled ones,
// and the pieces of the radio button and check box fit together without overlap.
#include "graphics/factory/control_glyphs.h"

#include <gtest/gtest.h>

#include <functional>

namespace kz {
namespace {

using R = GlyphRole;

bool drawn(const Glyph& g, int x, int y) { return g.at(x, y) != R::none; }

int drawn_in_row(const Glyph& g, int y) {
  int count = 0;
  for (int x = 0; x < g.width; ++x) count += drawn(g, x, y);
  return count;
}

TEST(ControlGlyphs, EveryIdentifierHasAPicture) {
  for (int id = 0; id < kGlyphCount; ++id) {
    Glyph g = control_glyph(id);
    ASSERT_GT(g.width, 0) << id;
    ASSERT_GT(g.height, 0) << id;
    ASSERT_EQ(g.pixels.size(), size_t(g.width * g.height)) << id;
    int count = 0;
    for (R role : g.pixels) count += role != R::none;
    EXPECT_GT(count, 0) << "picture " << id << " draws nothing";
  }
  for (int id : {-1, kGlyphCount}) EXPECT_TRUE(control_glyph(id).pixels.empty()) << id;
}

// How a twin is made from the picture: turned over top to bottom, left to right, or
// across its diagonal.
enum class Turn { top_to_bottom, left_to_right, diagonal };

// With only_frame, just the frame pixels are compared: buttons keep their light from
// the top left whichever way their arrow points.
bool is_turned(const Glyph& a, const Glyph& b, Turn turn, bool only_frame) {
  const bool swaps = turn == Turn::diagonal;
  if ((swaps ? a.height : a.width) != b.width || (swaps ? a.width : a.height) != b.height) return false;
  for (int y = 0; y < a.height; ++y) {
    for (int x = 0; x < a.width; ++x) {
      R mirrored = turn == Turn::top_to_bottom   ? b.at(x, b.height - 1 - y)
                   : turn == Turn::left_to_right ? b.at(b.width - 1 - x, y)
                                                 : b.at(y, x);
      if (only_frame ? (a.at(x, y) == R::frame) != (mirrored == R::frame) : a.at(x, y) != mirrored) return false;
    }
  }
  return true;
}

TEST(ControlGlyphs, TwinsAreTurnedCopies) {
  const struct {
    int a, b;
    Turn turn;
    bool only_frame;
  } twins[] = {
      {0, 1, Turn::top_to_bottom, true},    {2, 3, Turn::left_to_right, true},     // scroll buttons
      {0, 2, Turn::diagonal, false},                                               //
      {4, 5, Turn::top_to_bottom, false},   {6, 7, Turn::left_to_right, false},    // thumb ends
      {4, 6, Turn::diagonal, false},                                               //
      {8, 9, Turn::top_to_bottom, false},   {10, 11, Turn::left_to_right, false},  // arrows
      {8, 10, Turn::diagonal, false},                                              //
      {18, 19, Turn::top_to_bottom, false}, {20, 21, Turn::left_to_right, false},  // disabled arrows
      {18, 20, Turn::diagonal, false},                                             //
      {23, 24, Turn::diagonal, false},      {26, 27, Turn::diagonal, false},       // slider thumbs
  };
  for (const auto& t : twins) {
    EXPECT_TRUE(is_turned(control_glyph(t.a), control_glyph(t.b), t.turn, t.only_frame)) << t.a << " and " << t.b;
  }
}

TEST(ControlGlyphs, ArrowsPointTheWayTheirNamesSay) {
  // Up arrows come to a single pixel at the top and are widest at the bottom.
  for (int id : {8, 18}) {
    Glyph up = control_glyph(id);
    EXPECT_EQ(drawn_in_row(up, 0), 1) << id;
    EXPECT_EQ(drawn_in_row(up, up.height - 1), up.width) << id;
    EXPECT_TRUE(drawn(up, up.width / 2, 0)) << id;
  }
  // The scroll-up button's arrow head is above its base.
  Glyph button = control_glyph(0);
  int first = -1, widest = -1, widest_count = 0;
  for (int y = 2; y < button.height - 2; ++y) {
    int heads = 0;
    for (int x = 2; x < button.width - 2; ++x) heads += button.at(x, y) == R::frame;
    if (heads && first < 0) first = y;
    if (heads > widest_count) widest_count = heads, widest = y;
  }
  EXPECT_LT(first, widest);
  // The rounded tip of the top thumb end is its top row.
  Glyph top = control_glyph(4);
  EXPECT_LT(drawn_in_row(top, 0), drawn_in_row(top, top.height - 1));
}

TEST(ControlGlyphs, DisabledPicturesKeepTheShapeInAnotherColour) {
  const struct {
    int enabled, disabled;
  } pairs[] = {{8, 18}, {9, 19}, {10, 20}, {11, 21}, {22, 25}, {23, 26}, {24, 27}};
  for (const auto& p : pairs) {
    Glyph on = control_glyph(p.enabled), off = control_glyph(p.disabled);
    ASSERT_EQ(on.pixels.size(), off.pixels.size()) << p.disabled;
    bool recoloured = false;
    for (size_t i = 0; i < on.pixels.size(); ++i) {
      EXPECT_EQ(on.pixels[i] == R::none, off.pixels[i] == R::none) << p.disabled << " pixel " << i;
      if (on.pixels[i] == R::frame) {
        EXPECT_NE(off.pixels[i], R::frame) << p.disabled << " pixel " << i;
        recoloured = true;
      }
    }
    EXPECT_TRUE(recoloured) << p.disabled;
  }
}

TEST(ControlGlyphs, PiecesFitTogether) {
  // The two halves of the radio ring make up the whole ring, and the two check-box
  // edge pictures do not overlap.
  const struct {
    int a, b;
    std::function<bool(const Glyph&, int, int)> whole;  // null: only no overlap
  } pieces[] = {
      {12, 13, [](const Glyph& ring, int x, int y) { return ring.at(x, y) == R::frame; }},
      {15, 16, nullptr},
  };
  const Glyph ring = control_glyph(31);
  for (const auto& p : pieces) {
    Glyph a = control_glyph(p.a), b = control_glyph(p.b);
    ASSERT_EQ(a.width, b.width);
    ASSERT_EQ(a.height, b.height);
    for (int y = 0; y < a.height; ++y) {
      for (int x = 0; x < a.width; ++x) {
        EXPECT_FALSE(drawn(a, x, y) && drawn(b, x, y)) << p.a << " and " << p.b << " overlap at " << x << "," << y;
        if (p.whole) EXPECT_EQ(drawn(a, x, y) || drawn(b, x, y), p.whole(ring, x, y)) << x << "," << y;
      }
    }
  }
}

}  // namespace
}  // namespace kz
