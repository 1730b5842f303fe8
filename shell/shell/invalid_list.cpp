#include "shell/shell/invalid_list.h"

namespace kz {

namespace {

// Both rectangles taken with inclusive edges: areas that only touch meet.
bool meets(const InvalidList::Entry& e, short left, short top, short width, short height) {
  return left <= e.left + e.width && e.left <= left + width && top <= e.top + e.height && e.top <= top + height;
}

void release(IUnknown*& object) {
  if (object) object->Release();
  object = nullptr;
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
    e.width = static_cast<short>(right - e.left);
    e.height = static_cast<short>(bottom - e.top);
    if (e.window != window) release(e.window);
    return true;
  }
  if (count_ == kCapacity) flush();
  Entry& e = entries_[count_];
  e = Entry{frame, window, left, top, width, height};
  if (frame) frame->AddRef();
  if (window) window->AddRef();
  ++count_;
  return false;
}

// The entry stays listed while its area is painted, so an area invalidated by the painting
// itself that meets it merges into it instead of being painted again.
bool InvalidList::paint_and_release(int index) {
  Entry& e = entries_[index];
  if (!e.frame) return true;
  unsigned generation = generation_;
  // Held for the call: a merge during the painting may drop the entry's window.
  IUnknown* frame = e.frame;
  IUnknown* window = e.window;
  frame->AddRef();
  if (window) window->AddRef();
  painter_.paint_area(frame, window, e.left, e.top, e.width, e.height);
  frame->Release();
  if (window) window->Release();
  if (generation != generation_) return false;  // a nested flush or clear emptied the list
  release(entries_[index].frame);
  release(entries_[index].window);
  return true;
}

void InvalidList::flush() {
  if (count_ == 0) return;
  for (int i = 0; i < count_; ++i) {
    if (!paint_and_release(i)) return;
  }
  count_ = 0;
  ++generation_;
}

void InvalidList::flush_window(IUnknown* window) {
  for (int i = 0; i < count_; ++i) {
    Entry& e = entries_[i];
    if (e.frame && (e.window == window || !e.window) && !paint_and_release(i)) return;
  }
}

void InvalidList::clear() {
  for (int i = 0; i < count_; ++i) {
    release(entries_[i].frame);
    release(entries_[i].window);
  }
  count_ = 0;
  ++generation_;
}

}  // namespace kz
