/*
 * Collects areas to repaint, joins those of one frame that meet, and hands them to the painter. An
 * added area goes through record, which merges or appends it, and an appended one is painted by a
 * flush unless a flush is already running. Painting calls back into code that can add or clear
 * areas, so entries are moved out of the list first, and flushing_ and clears_ tell the calls in
 * progress what happened meanwhile.
 */
#include "shell/shell/invalid_list.h"

#include <utility>

namespace kz {

namespace {

// Both rectangles taken with inclusive edges: areas that only touch meet.
bool meets(const InvalidList::Entry& e, short left, short top, short width, short height) {
  // The sums are ints, so they cannot overflow: an entry from 0 to 10 meets an area starting at
  // 10, not one at 11.
  return left <= e.left + e.width && e.left <= left + width && top <= e.top + e.height && e.top <= top + height;
}

}  // namespace

void InvalidList::add(IUnknown* frame, IUnknown* window, short left, short top, short width, short height) {
  if (!record(frame, window, left, top, width, height)) flush();
}

bool InvalidList::record(IUnknown* frame, IUnknown* window, short left, short top, short width, short height) {
  for (int i = 0; i < count_; ++i) {
    Entry& e = entries_[i];
    if (e.frame != frame || !meets(e, left, top, width, height)) continue;
    // Right and bottom edges as 16-bit sums, like the rectangles themselves.
    short right = static_cast<short>(e.left + e.width), bottom = static_cast<short>(e.top + e.height);
    short new_right = static_cast<short>(left + width), new_bottom = static_cast<short>(top + height);
    if (left < e.left) e.left = left;
    if (top < e.top) e.top = top;
    if (new_right > right) right = new_right;
    if (new_bottom > bottom) bottom = new_bottom;
    // An entry at 0, 10 wide, joined with an area at 8, 7 wide, ends at 15 and becomes 15 wide.
    e.width = static_cast<short>(right - e.left);
    e.height = static_cast<short>(bottom - e.top);
    // An area joined from two windows belongs to neither, so it becomes one of the whole frame.
    if (e.window != window) e.window.reset();
    return true;
  }
  if (count_ == kCapacity) {
    // A full list is painted first, even during a flush: the new area needs a slot.
    flush_now();
  }
  Entry& e = entries_[count_];
  e = Entry{Ref<IUnknown>::share(frame), Ref<IUnknown>::share(window), left, top, width, height};
  ++count_;
  return false;
}

void InvalidList::paint_taken(Entry* taken, int count) {
  // Saved rather than reset to false, because a full list is flushed inside another flush.
  bool was_flushing = flushing_;
  flushing_ = true;
  unsigned clears = clears_;
  for (int i = 0; i < count; ++i) {
    Entry& e = taken[i];
    if (e.frame && clears == clears_)
      painter_.paint_area(e.frame.get(), e.window.get(), e.left, e.top, e.width, e.height);
    e.frame.reset();
    e.window.reset();
  }
  flushing_ = was_flushing;
}

void InvalidList::flush_now() {
  if (count_ == 0) return;
  Entry taken[kCapacity];
  int count = count_;
  for (int i = 0; i < count; ++i) {
    taken[i] = std::move(entries_[i]);
    entries_[i] = Entry{};
  }
  count_ = 0;
  paint_taken(taken, count);
}

void InvalidList::flush() {
  if (!flushing_) flush_now();
}

void InvalidList::flush_window(IUnknown* window) {
  if (flushing_) return;
  unsigned clears = clears_;
  // count_ is read again each turn, since painting may add entries.
  for (int i = 0; i < count_ && clears == clears_; ++i) {
    Entry& e = entries_[i];
    if (!e.frame || (e.window != window && e.window)) continue;
    Entry taken = std::move(e);
    e = Entry{};  // the slot stays counted
    paint_taken(&taken, 1);
  }
}

void InvalidList::clear() {
  for (int i = 0; i < count_; ++i) {
    entries_[i].frame.reset();
    entries_[i].window.reset();
  }
  count_ = 0;
  ++clears_;
}

}  // namespace kz
