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
    return;
  }
  if (count_ == kCapacity) flush();
  Entry& e = entries_[count_];
  e = Entry{frame, window, left, top, width, height};
  if (frame) frame->AddRef();
  if (window) window->AddRef();
  ++count_;
  flush();
}

void InvalidList::paint_and_release(Entry& e) {
  if (!e.frame) return;
  IUnknown* frame = e.frame;
  IUnknown* window = e.window;
  e.frame = nullptr;
  e.window = nullptr;
  painter_.paint_area(frame, window, e.left, e.top, e.width, e.height);
  frame->Release();
  if (window) window->Release();
}

void InvalidList::flush() {
  if (count_ == 0) return;
  unsigned generation = generation_;
  for (int i = 0; i < count_ && generation == generation_; ++i) paint_and_release(entries_[i]);
  if (generation != generation_) return;  // a nested flush already emptied the list
  count_ = 0;
  ++generation_;
}

void InvalidList::flush_window(IUnknown* window) {
  unsigned generation = generation_;
  for (int i = 0; i < count_ && generation == generation_; ++i) {
    Entry& e = entries_[i];
    if (e.window == window || !e.window) paint_and_release(e);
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
