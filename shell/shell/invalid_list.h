#pragma once
// The shell's list of areas waiting to be painted: a fixed array of 64
// entries, merged when they meet, painted frame by frame when flushed.
#include <windows.h>
#include <unknwn.h>
#include <cstdint>

#include "module/ref.h"

namespace kz {

// Paints one area of a frame (window null: the whole frame's area).
class InvalidAreaPainter {
 public:
  virtual void paint_area(IUnknown* frame, IUnknown* window, short left, short top, short width, short height) = 0;

 protected:
  ~InvalidAreaPainter() = default;
};

class InvalidList {
 public:
  static constexpr int kCapacity = 64;
  struct Entry {
    Ref<IUnknown> frame;   // null once released by FlushWindow
    Ref<IUnknown> window;  // null for an area of the whole frame
    short left, top, width, height;
  };

  explicit InvalidList(InvalidAreaPainter& painter) : painter_(painter) {}
  ~InvalidList() { clear(); }
  InvalidList(const InvalidList&) = delete;
  InvalidList& operator=(const InvalidList&) = delete;

  // Merges into the first entry of the same frame that meets the area (touching counts);
  // otherwise appends it and flushes the whole list, so the area is painted at once.
  // During a flush the area only joins the list: the next flush paints it.
  void add(IUnknown* frame, IUnknown* window, short left, short top, short width, short height);
  // The same merge or append without the flush (a full list is still flushed first);
  // true when the area merged.
  bool record(IUnknown* frame, IUnknown* window, short left, short top, short width, short height);
  // Paints and releases every entry, then empties the list. The entries leave the list
  // before they are painted, so an area invalidated by the painting is a new entry (painted
  // by the next flush) rather than merged into one that is already being painted; a flush
  // asked for while one runs (a loop turned from a Painting handler) does nothing.
  void flush();
  // Paints and releases the entries of window or of the whole frame; their slots stay
  // counted (and are skipped later) until the next flush or clear.
  void flush_window(IUnknown* window);
  // Releases every entry without painting; a flush that is running paints no more.
  void clear();

  uint16_t count() const { return count_; }
  const Entry& entry(int index) const { return entries_[index]; }

 private:
  // Paints entries (taken out of the list, holding their references) and releases them;
  // stops painting when a clear empties the list meanwhile.
  void paint_taken(Entry* taken, int count);
  void flush_now();

  InvalidAreaPainter& painter_;
  Entry entries_[kCapacity] = {};
  uint16_t count_ = 0;
  bool flushing_ = false;
  unsigned clears_ = 0;  // grows with each clear, so that a running flush sees it
};

}  // namespace kz
