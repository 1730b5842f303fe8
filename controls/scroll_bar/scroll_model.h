#pragma once
// The scroll bar's behaviour without a window: the style rows, the thumb geometry,
// the position under the pointer, presses on its parts, the auto-repeat schedule and
// the keys. The owner supplies the effects (a changed position, the repeat timer).
#include <cstdint>

namespace kz::scroll {

enum class Part : int { None = 0, FirstArrow = 1, SecondArrow = 2, ShaftBefore = 3, ShaftAfter = 4 };
enum Reason : int { kDrag = 0, kSmallUp = 1, kSmallDown = 2, kLargeUp = 3, kLargeDown = 4 };
enum class Painter : int { Palm, PalmLarge, PocketPC, Series80, UIQ };

constexpr int kFirstRepeatMs = 500;
constexpr int kNextRepeatMs = 100;

struct Style {
  Painter painter;
  int preferred_width;
  int arrow_size_a, arrow_size_b;  // drawing sizes of the arrow triangles
  int arrow_length;                // along the bar; 0 draws no arrows
  int min_thumb;
  int appearance;  // the effective appearance; -1 when the style code is unknown
};

// The style for an Appearance value (-1 resolves from the device style code).
Style style_for(int appearance, long device_style);

struct Thumb {
  int shaft = 0, length = 0, offset = 0;  // offset within the shaft
};

struct Range {
  int min = 0, max = 0, position = 0, small_change = 1, large_change = 1;
};

Thumb thumb_geometry(const Range& range, int bar_length, int arrow_length, int min_thumb);
// The position whose thumb starts at along (bar coordinates), snapped to SmallChange
// steps counted from Min and clamped.
int position_at(const Range& range, int along, int bar_length, int arrow_length, int min_thumb);

// What the model asks of its owner.
class Effects {
 public:
  virtual ~Effects() = default;
  virtual void position_changed(int position, Reason reason) = 0;
  // period 0 stops the repeat timer; any other value (re)starts it with that period.
  virtual void set_repeat(int period) = 0;
};

class Model {
 public:
  explicit Model(Effects* effects) : effects_(effects) {}

  const Range& range() const { return range_; }
  Part pressed() const { return pressed_; }
  bool dragging() const { return grab_ != 0; }
  int repeat_period() const { return period_; }

  void set_metrics(int bar_length, int arrow_length, int min_thumb) {
    length_ = bar_length;
    arrow_ = arrow_length;
    min_thumb_ = min_thumb;
  }
  Thumb thumb() const { return thumb_geometry(range_, length_, arrow_, min_thumb_); }

  // Clamps to Min..Max; false (nothing told) when the position stays as it was. The reason
  // is the pending one, which goes back to a drag afterwards.
  bool set_position(int value);
  // False when refused (Min above Max, Max below Min); a position outside moves in.
  bool set_min(int value);
  bool set_max(int value);
  // False for a negative step.
  bool set_small_change(int value);
  bool set_large_change(int value);

  // Pointer along the bar, in bar coordinates. press: true when the thumb was grabbed or a
  // part pressed (the owner then captures the pointer).
  void press(int along);
  void move(int along);
  void release();
  // The repeat timer fired.
  void repeat();
  // A key (Windows virtual-key code); false when the bar does not use it.
  bool key(long code);

 private:
  void step(Part part);
  bool arrow_at_end(Part part) const;
  void stop_repeat();

  Effects* effects_;
  Range range_;
  int length_ = 0, arrow_ = 0, min_thumb_ = 0;
  Reason pending_ = kDrag;
  Part pressed_ = Part::None;
  int grab_ = 0;              // the thumb grab offset + 1; 0 when not dragging
  int pointer_position_ = 0;  // the position under the pointer of a shaft press
  int period_ = 0;            // the repeat timer's period; 0 when stopped
};

}  // namespace kz::scroll
