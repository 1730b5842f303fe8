// The invalid list on its own: the merge rule with inclusive edges, the
// flush at each new area, the window flush that keeps its slots, and the clear.
#include <windows.h>
#include <gtest/gtest.h>
#include <functional>

#include "shell/shell/invalid_list.h"
#include "tests/shell/event_log.h"

namespace {

using kztest::Args;
using kztest::EventLog;

// A counted object standing for a frame or a window.
class Token : public IUnknown {
 public:
  explicit Token(const char* name) : name(name) {}
  const char* name;
  ULONG refs = 1;
  STDMETHODIMP QueryInterface(REFIID, void** out) override { return *out = nullptr, E_NOINTERFACE; }
  STDMETHODIMP_(ULONG) AddRef() override { return ++refs; }
  STDMETHODIMP_(ULONG) Release() override { return --refs; }
};

class Painter : public kz::InvalidAreaPainter {
 public:
  explicit Painter(EventLog& log) : log_(log) {}
  std::function<void()> during_paint;
  void paint_area(IUnknown* frame, IUnknown* window, short l, short t, short w, short h) override {
    std::string name = static_cast<Token*>(frame)->name;
    name += "/";
    name += window ? static_cast<Token*>(window)->name : "-";
    log_.add(name, "Paint", l, t, w, h);
    if (during_paint) {
      auto action = std::move(during_paint);
      action();
    }
  }

 private:
  EventLog& log_;
};

class InvalidListTest : public ::testing::Test {
 protected:
  EventLog log_;
  Painter painter_{log_};
  kz::InvalidList list_{painter_};
  Token frame_{"F"}, other_frame_{"G"}, window_{"W"}, other_window_{"V"};
};

TEST_F(InvalidListTest, NewAreaIsPaintedBeforeAddReturns) {
  list_.add(&frame_, &window_, 1, 2, 3, 4);
  ok_sequence(log_, {{"F/W", "Paint", Args::Check, 1, 2, 3, 4}});
  EXPECT_EQ(list_.count(), 0);
  EXPECT_EQ(frame_.refs, 1u);
  EXPECT_EQ(window_.refs, 1u);
}

// While an entry is listed (here: during its own painting) a touching area of the same
// frame merges into it and is not painted separately.
TEST_F(InvalidListTest, TouchingAreaMergesIntoListedEntry) {
  painter_.during_paint = [&] {
    list_.add(&frame_, &window_, 10, 0, 5, 10);  // starts at the first one's right edge
    EXPECT_EQ(list_.count(), 1);
    const kz::InvalidList::Entry& e = list_.entry(0);
    EXPECT_EQ(e.left, 0);
    EXPECT_EQ(e.top, 0);
    EXPECT_EQ(e.width, 15);
    EXPECT_EQ(e.height, 10);
    EXPECT_EQ(e.window, &window_);
  };
  list_.add(&frame_, &window_, 0, 0, 10, 10);
  ok_sequence(log_, {{"F/W", "Paint", Args::Check, 0, 0, 10, 10}});
  EXPECT_EQ(list_.count(), 0);
  EXPECT_EQ(window_.refs, 1u);
}

// A merge of another window's area makes the entry stand for the whole frame's area.
TEST_F(InvalidListTest, MergeOfAnotherWindowDropsTheWindow) {
  painter_.during_paint = [&] {
    list_.add(&frame_, &other_window_, 5, 5, 20, 20);
    EXPECT_EQ(list_.entry(0).window, nullptr);
    EXPECT_EQ(window_.refs, 2u);  // the painter's argument is still the caller's
  };
  list_.add(&frame_, &window_, 0, 0, 10, 10);
  EXPECT_EQ(window_.refs, 1u);
  EXPECT_EQ(other_window_.refs, 1u);
}

// Areas of different frames, or areas that do not meet, never merge: each is painted,
// at once, by a flush of the whole list. The entry whose painting added the new area is
// still listed then, so that flush paints it a second time.
TEST_F(InvalidListTest, AreasThatDoNotMeetArePaintedEach) {
  struct Row {
    Token* frame;
    short left, top;
  } rows[] = {{&other_frame_, 0, 0}, {&frame_, 11, 0}, {&frame_, 0, 11}};
  std::string names[] = {"G/-", "F/-", "F/-"};
  int n = 0;
  for (const Row& row : rows) {
    log_.clear();
    painter_.during_paint = [&] { list_.add(row.frame, nullptr, row.left, row.top, 5, 5); };
    list_.add(&frame_, &window_, 0, 0, 10, 10);
    ok_sequence(log_, {{"F/W", "Paint", Args::Check, 0, 0, 10, 10},
                       {"F/W", "Paint", Args::Check, 0, 0, 10, 10},
                       {names[n++].c_str(), "Paint"}});
  }
  EXPECT_EQ(frame_.refs, 1u);
  EXPECT_EQ(other_frame_.refs, 1u);
}

TEST_F(InvalidListTest, ClearReleasesWithoutPainting) {
  painter_.during_paint = [&] { list_.clear(); };
  list_.add(&frame_, &window_, 0, 0, 10, 10);
  EXPECT_EQ(list_.count(), 0);
  EXPECT_EQ(frame_.refs, 1u);
  EXPECT_EQ(window_.refs, 1u);
}

// A listed entry (recorded, not yet flushed) takes in an area that only touches it.
TEST_F(InvalidListTest, TouchingAreaMergesIntoRecordedEntry) {
  EXPECT_FALSE(list_.record(&frame_, &window_, 0, 0, 10, 10));
  list_.add(&frame_, &window_, 0, 10, 10, 5);  // starts at the first one's bottom edge
  EXPECT_EQ(list_.count(), 1);
  EXPECT_EQ(log_.count("Paint"), 0u);
  list_.flush();
  ok_sequence(log_, {{"F/W", "Paint", Args::Check, 0, 0, 10, 15}});
}

// FlushWindow paints the entries of the window and of the whole frame and keeps their
// slots counted; a following flush paints only what it did not take.
TEST_F(InvalidListTest, WindowFlushKeepsCountAndLaterFlushSkipsTakenEntries) {
  list_.record(&frame_, &window_, 0, 0, 5, 5);
  list_.record(&frame_, &other_window_, 20, 0, 5, 5);
  list_.record(&frame_, nullptr, 40, 0, 5, 5);
  list_.flush_window(&window_);
  ok_sequence(log_, {{"F/W", "Paint", Args::Check, 0, 0, 5, 5}, {"F/-", "Paint", Args::Check, 40, 0, 5, 5}});
  EXPECT_EQ(list_.count(), 3);
  log_.clear();
  list_.flush();
  ok_sequence(log_, {{"F/V", "Paint", Args::Check, 20, 0, 5, 5}});
  EXPECT_EQ(list_.count(), 0);
  EXPECT_EQ(frame_.refs, 1u);
  EXPECT_EQ(window_.refs, 1u);
  EXPECT_EQ(other_window_.refs, 1u);
}

// With all 64 slots taken the list is flushed before the next area is appended.
TEST_F(InvalidListTest, FullListIsFlushedFirst) {
  for (short i = 0; i < kz::InvalidList::kCapacity; ++i) list_.record(&frame_, nullptr, static_cast<short>(i * 10), 0, 5, 5);
  EXPECT_EQ(list_.count(), 64);
  list_.record(&frame_, nullptr, 2000, 0, 5, 5);
  EXPECT_EQ(log_.count("Paint"), 64u);
  EXPECT_EQ(list_.count(), 1);
  list_.clear();
  EXPECT_EQ(frame_.refs, 1u);
}

}  // namespace
