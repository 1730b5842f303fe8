#pragma once
// The shell's list of areas waiting to be painted: a fixed array of 64
// entries, merged when they meet, painted frame by frame when flushed.
#include <windows.h>
#include <unknwn.h>
#include <cstdint>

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
    IUnknown* frame;   // held; null once released by FlushWindow
    IUnknown* window;  // held; null for an area of the whole frame
    short left, top, width, height;
  };

  explicit InvalidList(InvalidAreaPainter& painter) : painter_(painter) {}
  ~InvalidList() { clear(); }
  InvalidList(const InvalidList&) = delete;
  InvalidList& operator=(const InvalidList&) = delete;

  // Merges into the first entry of the same frame that meets the area (touching counts);
  // otherwise appends it and flushes the whole list, so the area is painted at once.
  void add(IUnknown* frame, IUnknown* window, short left, short top, short width, short height);
  // The same merge or append without the flush (a full list is still flushed first);
  // true when the area merged.
  bool record(IUnknown* frame, IUnknown* window, short left, short top, short width, short height);
  // Paints and releases every entry, then empties the list.
  void flush();
  // Paints and releases the entries of window or of the whole frame; their slots stay
  // counted (and are skipped later) until the next flush or clear.
  void flush_window(IUnknown* window);
  // Releases every entry without painting.
  void clear();

  uint16_t count() const { return count_; }
  const Entry& entry(int index) const { return entries_[index]; }

 private:
  // False when the painting emptied the list (the caller stops).
  bool paint_and_release(int index);

  InvalidAreaPainter& painter_;
  Entry entries_[kCapacity] = {};
  uint16_t count_ = 0;
  unsigned generation_ = 0;  // grows whenever the list is emptied, so that a flush whose
                             // painter flushed or cleared the list stops cleanly
};

}  // namespace kz
