// The invalid list on its own: the merge rule with inclusive edges, the
// flush at each new area, the window flush that keeps its slots, and the clear.
#include <windows.h>
#include <gtest/gtest.h>
#include <algorithm>
#include <functional>

#include "module/com_object.h"
#include "shell/shell/invalid_list.h"
#include "tests/shell/event_log.h"

namespace {

using kztest::Args;
using kztest::EventLog;

// A counted object standing for a frame or a window.
class CountedToken : public IUnknown {
 public:
  static constexpr kz::InterfaceEntry<CountedToken> kInterfaces[] = {{IID_IUnknown, kz::as<CountedToken, IUnknown>}};
  explicit CountedToken(const char* name) : name(name) {}
  const char* name;
};

using Token = kz::Object<CountedToken, kz::Freed::ByScope>;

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
  EXPECT_EQ(frame_.references(), 0u);
  EXPECT_EQ(window_.references(), 0u);
}

// An entry leaves the list before it is painted: an area invalidated by its painting,
// even one that touches it, is a new entry, painted by the next flush and not lost in a
// merge with the entry already being painted.
TEST_F(InvalidListTest, AreaAddedDuringPaintingIsPaintedByNextFlush) {
  struct Row {
    const char* what;
    Token* frame;
    Token* window;
    short left, top;
    const char* painted;
  } rows[] = {
      {"touching, same window", &frame_, &window_, 10, 0, "F/W"},  // starts at the first one's right edge
      {"inside, same window", &frame_, &window_, 2, 2, "F/W"},
      {"apart, same frame", &frame_, nullptr, 40, 0, "F/-"},
      {"another frame", &other_frame_, nullptr, 0, 0, "G/-"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    log_.clear();
    painter_.during_paint = [&] {
      list_.add(row.frame, row.window, row.left, row.top, 5, 10);
      EXPECT_EQ(list_.count(), 1);
    };
    list_.add(&frame_, &window_, 0, 0, 10, 10);
    ok_sequence(log_, {{"F/W", "Paint", Args::Check, 0, 0, 10, 10}});
    EXPECT_EQ(list_.count(), 1);
    log_.clear();
    list_.flush();
    ok_sequence(log_, {{row.painted, "Paint", Args::Check, row.left, row.top, 5, 10}});
    EXPECT_EQ(list_.count(), 0);
  }
  EXPECT_EQ(frame_.references(), 0u);
  EXPECT_EQ(other_frame_.references(), 0u);
  EXPECT_EQ(window_.references(), 0u);
}

// A flush asked for while one paints (a loop turned from inside a Painting handler)
// paints nothing: the area being painted is never painted again from inside its own painting.
TEST_F(InvalidListTest, FlushDuringPaintingPaintsNothing) {
  struct Row {
    const char* what;
    std::function<void(kz::InvalidList&)> nested;
  } rows[] = {
      {"flush", [](kz::InvalidList& l) { l.flush(); }},
      {"window flush", [&](kz::InvalidList& l) { l.flush_window(&window_); }},
      {"add of the same area", [&](kz::InvalidList& l) { l.add(&frame_, &window_, 0, 0, 10, 10); }},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    list_.clear();
    log_.clear();
    int depth = 0, deepest = 0;
    std::function<void()> nest = [&] {
      ++depth;
      deepest = std::max(deepest, depth);
      if (depth < 4) {
        painter_.during_paint = nest;
        row.nested(list_);
      }
      --depth;
    };
    painter_.during_paint = nest;
    list_.add(&frame_, &window_, 0, 0, 10, 10);
    EXPECT_EQ(deepest, 1);
    painter_.during_paint = nullptr;
  }
  list_.clear();
  EXPECT_EQ(window_.references(), 0u);
}

// A merge of another window's area makes the entry stand for the whole frame's area.
TEST_F(InvalidListTest, MergeOfAnotherWindowDropsTheWindow) {
  list_.record(&frame_, &window_, 0, 0, 10, 10);
  list_.add(&frame_, &other_window_, 5, 5, 20, 20);
  ASSERT_EQ(list_.count(), 1);
  EXPECT_EQ(list_.entry(0).window, nullptr);
  EXPECT_EQ(window_.references(), 0u);
  EXPECT_EQ(other_window_.references(), 0u);
  list_.flush();
  ok_sequence(log_, {{"F/-", "Paint", Args::Check, 0, 0, 25, 25}});
}

// Areas of different frames, or areas that do not meet, never merge: the new one is
// appended and the whole list is painted at once, in list order.
TEST_F(InvalidListTest, AreasThatDoNotMeetArePaintedEach) {
  struct Row {
    Token* frame;
    short left, top;
    const char* painted;
  } rows[] = {{&other_frame_, 0, 0, "G/-"}, {&frame_, 11, 0, "F/-"}, {&frame_, 0, 11, "F/-"}};
  for (const Row& row : rows) {
    log_.clear();
    list_.record(&frame_, &window_, 0, 0, 10, 10);
    list_.add(row.frame, nullptr, row.left, row.top, 5, 5);
    ok_sequence(log_, {{"F/W", "Paint", Args::Check, 0, 0, 10, 10},
                       {row.painted, "Paint", Args::Check, row.left, row.top, 5, 5}});
    EXPECT_EQ(list_.count(), 0);
  }
  EXPECT_EQ(frame_.references(), 0u);
  EXPECT_EQ(other_frame_.references(), 0u);
}

TEST_F(InvalidListTest, ClearReleasesWithoutPainting) {
  painter_.during_paint = [&] { list_.clear(); };
  list_.add(&frame_, &window_, 0, 0, 10, 10);
  EXPECT_EQ(list_.count(), 0);
  EXPECT_EQ(frame_.references(), 0u);
  EXPECT_EQ(window_.references(), 0u);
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
  EXPECT_EQ(frame_.references(), 0u);
  EXPECT_EQ(window_.references(), 0u);
  EXPECT_EQ(other_window_.references(), 0u);
}

// With all 64 slots taken the list is flushed before the next area is appended.
TEST_F(InvalidListTest, FullListIsFlushedFirst) {
  for (short i = 0; i < kz::InvalidList::kCapacity; ++i)
    list_.record(&frame_, nullptr, static_cast<short>(i * 10), 0, 5, 5);
  EXPECT_EQ(list_.count(), 64);
  list_.record(&frame_, nullptr, 2000, 0, 5, 5);
  EXPECT_EQ(log_.count("Paint"), 64u);
  EXPECT_EQ(list_.count(), 1);
  list_.clear();
  EXPECT_EQ(frame_.references(), 0u);
}

}  // namespace
