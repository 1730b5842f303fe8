#include "graphics/factory/control_glyphs.h"

namespace kz {

namespace {

using R = GlyphRole;

enum class Direction { up, down, left, right };

Glyph blank(int width, int height) {
  Glyph g;
  g.width = width;
  g.height = height;
  g.pixels.assign(static_cast<size_t>(width * height), R::none);
  return g;
}

void put(Glyph& g, int x, int y, R role) {
  if (x >= 0 && y >= 0 && x < g.width && y < g.height) g.pixels[static_cast<size_t>(y * g.width + x)] = role;
}

// A filled triangle whose point faces direction, drawn into the box at (x, y) whose
// long side is 2 * depth - 1 pixels.
void triangle(Glyph& g, int x, int y, int depth, Direction direction, R role) {
  for (int row = 0; row < depth; ++row) {  // row 0 is the point
    for (int i = -row; i <= row; ++i) {
      switch (direction) {
        case Direction::up: put(g, x + depth - 1 + i, y + row, role); break;
        case Direction::down: put(g, x + depth - 1 + i, y + depth - 1 - row, role); break;
        case Direction::left: put(g, x + row, y + depth - 1 + i, role); break;
        case Direction::right: put(g, x + depth - 1 - row, y + depth - 1 + i, role); break;
      }
    }
  }
}

Glyph arrow(Direction direction, R role) {
  const bool vertical = direction == Direction::up || direction == Direction::down;
  Glyph g = vertical ? blank(7, 4) : blank(4, 7);
  triangle(g, 0, 0, 4, direction, role);
  return g;
}

// A framed button face with an arrow: the ends of a scroll bar.
Glyph scroll_button(Direction direction) {
  Glyph g = blank(11, 11);
  for (int y = 0; y < 11; ++y) {
    for (int x = 0; x < 11; ++x) {
      bool edge = x == 0 || y == 0 || x == 10 || y == 10;
      put(g, x, y, edge ? R::frame : (x == 1 || y == 1) ? R::light : (x == 9 || y == 9) ? R::shadow : R::face);
    }
  }
  const bool vertical = direction == Direction::up || direction == Direction::down;
  // Four rows of arrow in nine cannot be centred: each arrow sits half a pixel towards its
  // point, so that opposite buttons are mirror images.
  const int along = direction == Direction::up || direction == Direction::left ? 3 : 4;
  triangle(g, vertical ? 2 : along, vertical ? along : 2, 4, direction, R::frame);
  return g;
}

// One rounded end of the scroll thumb; the open side faces away from direction.
Glyph thumb_end(Direction direction) {
  const bool vertical = direction == Direction::up || direction == Direction::down;
  Glyph g = vertical ? blank(11, 4) : blank(4, 11);
  for (int along = 0; along < 4; ++along) {  // 0 at the rounded tip
    const int inset = along == 0 ? 2 : along == 1 ? 1 : 0;
    for (int across = inset; across < 11 - inset; ++across) {
      bool edge = along == 0 || across == inset || across == 10 - inset;
      R role = edge ? R::frame : R::shaft;
      switch (direction) {
        case Direction::up: put(g, across, along, role); break;
        case Direction::down: put(g, across, 3 - along, role); break;
        case Direction::left: put(g, along, across, role); break;
        case Direction::right: put(g, 3 - along, across, role); break;
      }
    }
  }
  return g;
}

// The ring of a 12 x 12 circle, or the part of it above (upper) or below the
// diagonal from bottom left to top right.
enum class Half { whole, upper, lower };

bool on_ring(int x, int y) {
  const int dx = 2 * x - 11, dy = 2 * y - 11;  // twice the distance from the centre
  const int d = dx * dx + dy * dy;
  return d <= 121 && d >= 81;
}

Glyph ring(Half half, R role, R inside) {
  Glyph g = blank(12, 12);
  for (int y = 0; y < 12; ++y) {
    for (int x = 0; x < 12; ++x) {
      const int dx = 2 * x - 11, dy = 2 * y - 11;
      const bool upper = x + y < 11;
      if (on_ring(x, y)) {
        if (half == Half::whole || (half == Half::upper) == upper) put(g, x, y, role);
      } else if (inside != R::none && dx * dx + dy * dy < 81) {
        put(g, x, y, inside);
      }
    }
  }
  return g;
}

Glyph spot(int size, R role) {
  Glyph g = blank(size, size);
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      bool corner = (x == 0 || x == size - 1) && (y == 0 || y == size - 1);
      if (!corner) put(g, x, y, role);
    }
  }
  return g;
}

// The edges of a 12 x 12 check box: top and left (dark) or bottom and right (light),
// two pixels deep, meeting at the corners without overlap.
Glyph box_edges(bool dark) {
  Glyph g = blank(12, 12);
  for (int i = 0; i < 12; ++i) {
    if (dark) {
      if (i < 11) put(g, i, 0, R::shadow), put(g, 0, i, R::shadow);
      if (i >= 1 && i < 10) put(g, i, 1, R::frame), put(g, 1, i, R::frame);
    } else {
      put(g, i, 11, R::light), put(g, 11, i, R::light);
      if (i >= 1 && i < 11) put(g, i, 10, R::face), put(g, 10, i, R::face);
    }
  }
  return g;
}

// A tick two pixels thick: down from the left, then up to the top right.
void tick(Glyph& g, int x, int y, R role) {
  for (int i = 0; i < 3; ++i) put(g, x + i, y + 3 + i, role), put(g, x + i, y + 4 + i, role);
  for (int i = 0; i < 5; ++i) put(g, x + 3 + i, y + 4 - i, role), put(g, x + 3 + i, y + 5 - i, role);
}

Glyph check_mark() {
  Glyph g = blank(9, 8);
  tick(g, 0, 0, R::frame);
  return g;
}

Glyph slider_tick(R role) {
  Glyph g = blank(1, 5);
  for (int y = 0; y < 5; ++y) put(g, 0, y, role);
  return g;
}

// The slider's thumb: a framed block with a point towards the track.
Glyph slider_thumb(bool vertical, R frame, R face) {
  Glyph g = vertical ? blank(11, 7) : blank(7, 11);
  for (int along = 0; along < 11; ++along) {
    for (int across = 0; across < 7; ++across) {
      const int taper = across >= 4 ? across - 3 : 0;  // the pointed side
      if (along < taper || along > 10 - taper) continue;
      const bool edge = along == taper || along == 10 - taper || across == 0 || across == 6;
      R role = edge ? frame : face;
      if (vertical) {
        put(g, along, across, role);
      } else {
        put(g, across, along, role);
      }
    }
  }
  return g;
}

Glyph framed_box_with_tick() {
  Glyph g = blank(12, 12);
  for (int y = 0; y < 12; ++y) {
    for (int x = 0; x < 12; ++x) put(g, x, y, (x == 0 || y == 0 || x == 11 || y == 11) ? R::frame : R::paper);
  }
  tick(g, 2, 2, R::frame);
  return g;
}

Glyph radio_with_spot() {
  Glyph g = ring(Half::whole, R::frame, R::paper);
  for (int y = 4; y < 8; ++y) {
    for (int x = 4; x < 8; ++x) {
      if (!((x == 4 || x == 7) && (y == 4 || y == 7))) put(g, x, y, R::frame);
    }
  }
  return g;
}

}  // namespace

Glyph control_glyph(int id) {
  switch (id) {
    case 0: return scroll_button(Direction::up);
    case 1: return scroll_button(Direction::down);
    case 2: return scroll_button(Direction::left);
    case 3: return scroll_button(Direction::right);
    case 4: return thumb_end(Direction::up);
    case 5: return thumb_end(Direction::down);
    case 6: return thumb_end(Direction::left);
    case 7: return thumb_end(Direction::right);
    case 8: return arrow(Direction::up, R::frame);
    case 9: return arrow(Direction::down, R::frame);
    case 10: return arrow(Direction::left, R::frame);
    case 11: return arrow(Direction::right, R::frame);
    case 12: return ring(Half::upper, R::shadow, R::none);
    case 13: return ring(Half::lower, R::light, R::none);
    case 14: return spot(4, R::frame);
    case 15: return box_edges(true);
    case 16: return box_edges(false);
    case 17: return check_mark();
    case 18: return arrow(Direction::up, R::shaft);
    case 19: return arrow(Direction::down, R::shaft);
    case 20: return arrow(Direction::left, R::shaft);
    case 21: return arrow(Direction::right, R::shaft);
    case 22: return slider_tick(R::frame);
    case 23: return slider_thumb(true, R::frame, R::face);
    case 24: return slider_thumb(false, R::frame, R::face);
    case 25: return slider_tick(R::shaft);
    case 26: return slider_thumb(true, R::shaft, R::face);
    case 27: return slider_thumb(false, R::shaft, R::face);
    case 28: return framed_box_with_tick();
    case 29: return radio_with_spot();
    case 30: return slider_thumb(true, R::frame, R::shaft);
    case 31: return ring(Half::whole, R::frame, R::paper);
    default: return Glyph();
  }
}

}  // namespace kz
