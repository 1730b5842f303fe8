/*
 * Turns pointer, key and timer input into positions. A press picks a part of the bar, moves one
 * step and starts the repeat; each tick steps again until the end, the pointer or a release stops
 * it, while a grabbed thumb follows the pointer instead. Every change of position passes through
 * set_position, which clamps it and tells the owner. The hit tests and the thumb depend on the
 * lengths given to set_metrics, so those must be current before a press.
 */
#include "controls/scroll_bar/scroll_model.h"

#include <algorithm>

namespace kz::scroll {

namespace {

constexpr int kLowest = -32768, kHighest = 32767;

// The Windows virtual-key codes the bar answers.
constexpr long kKeyPageUp = 0x21, kKeyPageDown = 0x22, kKeyEnd = 0x23, kKeyHome = 0x24;
constexpr long kKeyLeft = 0x25, kKeyUp = 0x26, kKeyRight = 0x27, kKeyDown = 0x28;

int effective_appearance(int appearance, long device_style) {
  if (appearance != -1) return appearance;
  switch (device_style) {
    case 300: return 0;
    case 500: return 2;
    case 600: return 3;
    case 700: return 4;
    case 800: return 5;
    case 100:
    case 200:
    case 400: return 1;
    default: return -1;
  }
}

}  // namespace

// The size of the Palm look follows the device code, not the appearance: 0 on device 800 gives
// PalmLarge, and 5 on another device gives the small row.
Style style_for(int appearance, long device_style) {
  int effective = effective_appearance(appearance, device_style);
  switch (effective) {
    case 0:
    case 5:
      if (device_style == 800) return {Painter::PalmLarge, 18, 6, 6, 11, 6, effective};
      return {Painter::Palm, 9, 3, 3, 6, 4, effective};
    case 2:
    case 3: return {Painter::Series80, 9, 9, 9, 0, 9, effective};
    case 4: return {Painter::UIQ, 14, 4, 8, 9, 9, effective};
    default: return {Painter::PocketPC, 13, 13, 13, 20, 9, effective};
  }
}

// Example: bar 120, arrows 10, range 0..100, LargeChange 25. The shaft is 100, the thumb 100 * 25
// / 125 = 20, and position 50 puts it at 80 * 50 / 100 = 40. At Max the offset is 80, so the thumb
// ends exactly at the shaft's end.
Thumb thumb_geometry(const Range& range, int bar_length, int arrow_length, int min_thumb) {
  Thumb t;
  t.shaft = std::max(0, bar_length - 2 * arrow_length);
  t.length = t.shaft;
  if (range.min < range.max) {
    int extent = (range.max - range.min) + range.large_change;
    int length = extent > 0 ? t.shaft * range.large_change / extent : t.shaft;
    length = std::max(length, min_thumb);
    // When the minimum thumb does not fit, the thumb fills the shaft at offset 0 rather than
    // sticking out of it.
    if (length < t.shaft) {
      t.length = length;
      t.offset = (t.shaft - length) * (range.position - range.min) / (range.max - range.min);
    }
  }
  return t;
}

int position_at(const Range& range, int along, int bar_length, int arrow_length, int min_thumb) {
  Thumb t = thumb_geometry(range, bar_length, arrow_length, min_thumb);
  int free = t.shaft - t.length;
  // Also keeps the division below from dividing by zero.
  if (range.min >= range.max || free <= 0) return range.min;
  // Adding half the divisor rounds to the nearest position. In the example above, along 50 gives
  // (40 * 100 + 40) / 80 = 50; a SmallChange of 15 then snaps it to 45.
  long v = (static_cast<long>(along - arrow_length) * (range.max - range.min) + free / 2) / free;
  // A step of 0 leaves nothing to snap to: the drag follows the pointer.
  if (range.small_change > 0) v -= v % range.small_change;
  return static_cast<int>(std::clamp<long>(v + range.min, range.min, range.max));
}

bool Model::set_position(int value) {
  Reason reason = pending_;
  // Reset before the early return and the callback, so a step that moves nothing, or a nested call
  // from the owner, cannot pass on a stale reason.
  pending_ = kDrag;
  // std::clamp needs min <= max, which set_min and set_max preserve by refusing crossed values.
  value = std::clamp(value, range_.min, range_.max);
  if (value == range_.position) return false;
  range_.position = value;
  effects_->position_changed(value, reason);
  return true;
}

bool Model::set_min(int value) {
  if (value > range_.max) return false;
  range_.min = std::max(value, kLowest);
  // The new bound is already stored, so the clamp uses it; the owner hears of the forced move like
  // any other.
  if (range_.position < range_.min) set_position(range_.min);
  return true;
}

bool Model::set_max(int value) {
  if (value < range_.min) return false;
  range_.max = std::min(value, kHighest);
  if (range_.position > range_.max) set_position(range_.max);
  return true;
}

bool Model::set_small_change(int value) {
  if (value < 0) return false;
  range_.small_change = value;
  return true;
}

bool Model::set_large_change(int value) {
  if (value < 0) return false;
  range_.large_change = value;
  return true;
}

// With the thumb at 50..69 on that 120 bar, 10..49 is ShaftBefore, 70..109 ShaftAfter, and the
// rest arrows. Grabbing the thumb starts no timer.
void Model::press(int along) {
  Thumb t = thumb();
  int thumb_start = arrow_ + t.offset;
  Part part;
  if (along < arrow_) {
    part = Part::FirstArrow;
  } else if (along >= length_ - arrow_) {
    part = Part::SecondArrow;
  } else if (along < thumb_start) {
    part = Part::ShaftBefore;
  } else if (along >= thumb_start + t.length) {
    part = Part::ShaftAfter;
  } else {
    grab_ = along - thumb_start + 1;
    return;
  }
  // Set before step, which clears it again when an arrow reaches its end.
  pressed_ = part;
  pointer_position_ = position_at(range_, along, length_, arrow_, min_thumb_);
  step(part);
  if (pressed_ == Part::None) return;  // an arrow that reached its end does not repeat
  period_ = kFirstRepeatMs;
  effects_->set_repeat(period_);
}

void Model::move(int along) {
  if (grab_ != 0) {
    pending_ = kDrag;
    set_position(position_at(range_, along - grab_ + 1, length_, arrow_, min_thumb_));
  } else if (pressed_ == Part::ShaftBefore || pressed_ == Part::ShaftAfter) {
    // Moves the goal at which repeat stops; the direction stays that of the press.
    pointer_position_ = position_at(range_, along, length_, arrow_, min_thumb_);
  }
}

void Model::release() {
  stop_repeat();
  pressed_ = Part::None;
  grab_ = 0;
}

void Model::stop_repeat() {
  // Lets release call this after a drag too, without sending the owner a needless stop.
  if (period_ == 0) return;
  period_ = 0;
  effects_->set_repeat(0);
}

bool Model::arrow_at_end(Part part) const {
  return (part == Part::FirstArrow && range_.position <= range_.min) ||
         (part == Part::SecondArrow && range_.position >= range_.max);
}

void Model::step(Part part) {
  switch (part) {
    case Part::FirstArrow:
      pending_ = kSmallUp;
      set_position(range_.position - range_.small_change);
      break;
    case Part::SecondArrow:
      pending_ = kSmallDown;
      set_position(range_.position + range_.small_change);
      break;
    case Part::ShaftBefore:
      pending_ = kLargeUp;
      set_position(range_.position - range_.large_change);
      break;
    case Part::ShaftAfter:
      pending_ = kLargeDown;
      set_position(range_.position + range_.large_change);
      break;
    case Part::None: return;
  }
  // Tested after the move, so an arrow press from 95 to a Max of 100 with step 5 never starts the
  // timer.
  if (arrow_at_end(part)) {
    pressed_ = Part::None;
    stop_repeat();
  }
}

void Model::repeat() {
  // A tick that arrives after the press has ended must not move the position.
  if (pressed_ == Part::None) {
    stop_repeat();
    return;
  }
  if (period_ == kFirstRepeatMs) {
    period_ = kNextRepeatMs;
    effects_->set_repeat(period_);
  }
  // Paging may overshoot: from 50 by 25 towards 80, the press gives 75, the first tick 100, and
  // the next tick stops.
  bool reached = (pressed_ == Part::ShaftBefore && range_.position <= pointer_position_) ||
                 (pressed_ == Part::ShaftAfter && range_.position >= pointer_position_);
  if (reached) {
    pressed_ = Part::None;
    stop_repeat();
    return;
  }
  step(pressed_);
}

// Keys it knows return true even when the position is already at its end.
bool Model::key(long code) {
  // The reasons of keys are the reverse of the pointer's for the same direction.
  switch (code) {
    case kKeyPageUp:
      pending_ = kLargeDown;
      set_position(range_.position - range_.large_change);
      return true;
    case kKeyPageDown:
      pending_ = kLargeUp;
      set_position(range_.position + range_.large_change);
      return true;
    case kKeyLeft:
    case kKeyUp:
      pending_ = kSmallDown;
      set_position(range_.position - range_.small_change);
      return true;
    case kKeyRight:
    case kKeyDown:
      pending_ = kSmallUp;
      set_position(range_.position + range_.small_change);
      return true;
    case kKeyEnd:
      pending_ = kDrag;
      set_position(range_.max);
      return true;
    case kKeyHome:
      pending_ = kDrag;
      set_position(range_.min);
      return true;
    default: return false;
  }
}

}  // namespace kz::scroll
