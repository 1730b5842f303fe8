/*
 * Checks the scroll bar's arithmetic and its press, drag, key and repeat behaviour without a
 * window or a real timer. The first tests call the free functions for style, thumb geometry and
 * pointer position directly. The others drive a Model through a Bar, whose Recorder receives the
 * model's callbacks, stores the position changes and keeps the repeat period. Time passes only
 * inside run_until, which calls back into the model when the period is over, so the expected times
 * are exact.
 */
#include "controls/scroll_bar/scroll_model.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace kz::scroll {
namespace {

// Records what the model asks for, and runs its repeat timer on a clock of its own.
struct Recorder : Effects {
  struct Change {
    int position;
    Reason reason;
    long at;
  };
  std::vector<Change> changes;
  // Milliseconds between repeats; 0 means the timer is off.
  int period = 0;
  long started = 0, now = 0;

  void position_changed(int position, Reason reason) override { changes.push_back({position, reason, now}); }
  // Restarts the wait from the present moment, so a new period counts from this call and not from
  // the last tick.
  void set_repeat(int p) override {
    period = p;
    started = now;
  }
  // Advances the clock a millisecond at a time up to until, firing the timer on time.
  void run_until(Model& model, long until) {
    // The clock is left at until + 1, so a second call carries on without running the same
    // millisecond twice.
    for (; now <= until; ++now) {
      if (period != 0 && now - started >= period) {
        // Renewed before repeat(), which may itself call set_repeat; otherwise a model that keeps
        // its period would be called again on the next millisecond.
        started = now;
        model.repeat();
      }
    }
  }
};

// A vertical bar 100 long with Pocket PC arrows (20) and a minimum thumb of 9.
struct Bar {
  Recorder effects;
  // Takes the address of effects, which is declared first and so is built before the model and
  // destroyed after it.
  Model model{&effects};
  Bar(int min, int max, int small, int large, int position = 0) {
    model.set_metrics(100, 20, 9);
    // Max goes before Min because set_min refuses a value above the current Max. The position
    // comes last, as it is held to the range.
    model.set_max(max);
    model.set_min(min);
    model.set_small_change(small);
    model.set_large_change(large);
    model.set_position(position);
    // Setup may report changes of its own; dropping them lets a test count from zero.
    effects.changes.clear();
  }
};

TEST(ScrollStyle, AppearanceAndDeviceStyleChooseTheRow) {
  // An appearance of -1 leaves the choice to the device, and effective is the appearance that
  // results. Device 800 also alters the size of an explicit appearance: 0 gives PalmLarge there,
  // while 5 on device 100 gives plain Palm. The unknown device 999 gets the PocketPC sizes but
  // keeps -1.
  struct Row {
    int appearance;
    long device;
    Painter painter;
    int preferred, arrow_length, min_thumb, effective;
  } rows[] = {
      {-1, 300, Painter::Palm, 9, 6, 4, 0},       {-1, 800, Painter::PalmLarge, 18, 11, 6, 5},
      {0, 800, Painter::PalmLarge, 18, 11, 6, 0}, {5, 100, Painter::Palm, 9, 6, 4, 5},
      {-1, 100, Painter::PocketPC, 13, 20, 9, 1}, {-1, 200, Painter::PocketPC, 13, 20, 9, 1},
      {-1, 400, Painter::PocketPC, 13, 20, 9, 1}, {-1, 999, Painter::PocketPC, 13, 20, 9, -1},
      {-1, 500, Painter::Series80, 9, 0, 9, 2},   {-1, 600, Painter::Series80, 9, 0, 9, 3},
      {3, 100, Painter::Series80, 9, 0, 9, 3},    {-1, 700, Painter::UIQ, 14, 9, 9, 4},
      {4, 300, Painter::UIQ, 14, 9, 9, 4},        {1, 300, Painter::PocketPC, 13, 20, 9, 1},
  };
  for (const Row& row : rows) {
    Style s = style_for(row.appearance, row.device);
    SCOPED_TRACE(testing::Message() << "appearance " << row.appearance << ", device " << row.device);
    EXPECT_EQ(s.painter, row.painter);
    EXPECT_EQ(s.preferred_width, row.preferred);
    EXPECT_EQ(s.arrow_length, row.arrow_length);
    EXPECT_EQ(s.min_thumb, row.min_thumb);
    EXPECT_EQ(s.appearance, row.effective);
  }
}

TEST(ScrollGeometry, ThumbIsProportionalAndStaysInTheShaft) {
  struct Row {
    // In order: Min, Max, position, small change, large change. The shaft is 100 - 2 * 20 = 60,
    // and the expected lengths fit shaft * large / (Max - Min + large), cut to whole pixels: 60 *
    // 10 / 20 = 30, and 60 * 1000 / 1010 = 59.
    Range range;
    int shaft, length, offset;
  } rows[] = {
      {{0, 0, 0, 1, 1}, 60, 60, 0},                                          // Min = Max: the thumb fills the shaft
      {{5, 2, 5, 1, 1}, 60, 60, 0},                                          // Min above Max counts the same
      {{0, 10, 0, 1, 10}, 60, 30, 0},                                        // half the extent shows
      {{0, 10, 10, 1, 10}, 60, 30, 30},                                      // at Max the thumb ends at the shaft's end
      {{0, 10, 5, 1, 10}, 60, 30, 15},    {{0, 1000, 0, 1, 1}, 60, 9, 0},    // never below the minimum thumb
      {{0, 1000, 1000, 1, 1}, 60, 9, 51}, {{0, 10, 3, 1, 1000}, 60, 59, 0},  // a huge page: one pixel of travel left
  };
  for (const Row& row : rows) {
    Thumb t = thumb_geometry(row.range, 100, 20, 9);
    SCOPED_TRACE(testing::Message() << "min " << row.range.min << " max " << row.range.max << " pos "
                                    << row.range.position);
    EXPECT_EQ(t.shaft, row.shaft);
    EXPECT_EQ(t.length, row.length);
    EXPECT_EQ(t.offset, row.offset);
  }
  // Every position of a long range keeps the thumb inside the shaft, moving forwards.
  Range r{-50, 250, 0, 1, 7};
  int last = -1;
  for (r.position = r.min; r.position <= r.max; ++r.position) {
    Thumb t = thumb_geometry(r, 100, 20, 9);
    // Equal offsets are allowed: 301 positions share the 51 pixels of travel that the minimum
    // thumb of 9 leaves.
    ASSERT_GE(t.offset, last);
    ASSERT_LE(t.offset + t.length, t.shaft);
    last = t.offset;
  }
}

TEST(ScrollGeometry, PointerPositionSnapsFromMinAndClamps) {
  Range r{3, 43, 3, 5, 10};
  Thumb t = thumb_geometry(r, 100, 20, 9);
  int free = t.shaft - t.length;
  ASSERT_GT(free, 0);
  // Runs past both ends of the bar, so the clamping is tested as well as the arrows and the shaft.
  for (int along = -20; along <= 120; ++along) {
    int p = position_at(r, along, 100, 20, 9);
    ASSERT_GE(p, r.min) << along;
    ASSERT_LE(p, r.max) << along;
    // Max is exempt because clamping may land on it even where it is no whole number of steps from
    // Min.
    if (p != r.max) ASSERT_EQ((p - r.min) % 5, 0) << "along " << along << " gave " << p;
  }
  // The thumb's own start at a snapped position gives that position back.
  for (r.position = r.min; r.position <= r.max; r.position += 5) {
    // The thumb is 12 long and travels 48 pixels over 8 steps, 6 pixels a step, so rounding cannot
    // blur the way back: position 8 has offset 6, and pointer 26 gives 8 again.
    Thumb at = thumb_geometry(r, 100, 20, 9);
    EXPECT_EQ(position_at(r, 20 + at.offset, 100, 20, 9), r.position);
  }
  EXPECT_EQ(position_at({7, 7, 7, 1, 1}, 50, 100, 20, 9), 7);  // Min = Max
  // A step of 0 has nothing to snap to: the drag follows the pointer.
  Range none{0, 40, 0, 0, 10};
  // One pixel of the 48 is worth 40 / 48 = 0.83 of a position, so the expected 1 also shows that
  // the result is not cut down to 0.
  EXPECT_EQ(position_at(none, 20 + 1, 100, 20, 9), 1);
}

TEST(ScrollModel, PositionPutsClampAndTellOnlyChanges) {
  Bar same(4, 4, 1, 1, 4);
  for (int v : {-5, 3, 4, 5, 32767}) EXPECT_FALSE(same.model.set_position(v)) << v;
  EXPECT_TRUE(same.effects.changes.empty());

  Bar bar(0, 10, 1, 2);
  // The rows build on each other. The comparison is made after clamping: the first -3 moves 5 to
  // 0, the second is again 0 and so no change.
  struct Row {
    int put;
    bool changed;
    int stored;
  } rows[] = {{5, true, 5}, {5, false, 5}, {-3, true, 0}, {-3, false, 0}, {99, true, 10}};
  for (const Row& row : rows) {
    EXPECT_EQ(bar.model.set_position(row.put), row.changed) << row.put;
    EXPECT_EQ(bar.model.range().position, row.stored) << row.put;
  }
  ASSERT_EQ(bar.effects.changes.size(), 3u);
  for (const auto& c : bar.effects.changes) EXPECT_EQ(c.reason, kDrag);
}

TEST(ScrollModel, RangeLimitsRefuseCrossingAndPullThePositionIn) {
  Bar bar(0, 10, 1, 1, 8);
  EXPECT_FALSE(bar.model.set_min(11));
  EXPECT_FALSE(bar.model.set_max(-1));
  EXPECT_EQ(bar.model.range().min, 0);
  EXPECT_EQ(bar.model.range().max, 10);
  EXPECT_TRUE(bar.effects.changes.empty());

  // The position was 8, so lowering Max to 6 moves it and reports that once.
  EXPECT_TRUE(bar.model.set_max(6));
  ASSERT_EQ(bar.effects.changes.size(), 1u);
  EXPECT_EQ(bar.effects.changes[0].position, 6);
  EXPECT_TRUE(bar.model.set_min(6));  // Min = Max is allowed
  // Limits beyond 16 bits are accepted but held to -32768 and 32767, unlike crossing limits, which
  // are refused.
  EXPECT_TRUE(bar.model.set_min(-40000));
  EXPECT_EQ(bar.model.range().min, -32768);
  EXPECT_TRUE(bar.model.set_max(40000));
  EXPECT_EQ(bar.model.range().max, 32767);
  EXPECT_FALSE(bar.model.set_small_change(-1));
  EXPECT_FALSE(bar.model.set_large_change(-1));
  EXPECT_TRUE(bar.model.set_small_change(0));
}

TEST(ScrollModel, PressesStepByPartWithTheirReasons) {
  // Range 0..10, large 10: thumb 30 long, at offset 15 for position 5, so it covers 35..64.
  struct Row {
    int along;
    Part part;
    int position;
    Reason reason;
  } rows[] = {
      {0, Part::FirstArrow, 4, kSmallUp},     {19, Part::FirstArrow, 4, kSmallUp},
      {99, Part::SecondArrow, 6, kSmallDown}, {80, Part::SecondArrow, 6, kSmallDown},
      {20, Part::ShaftBefore, 0, kLargeUp},   {34, Part::ShaftBefore, 0, kLargeUp},
      {65, Part::ShaftAfter, 10, kLargeDown}, {79, Part::ShaftAfter, 10, kLargeDown},
  };
  for (const Row& row : rows) {
    // A fresh bar for each row, so the step starts from 5. A page of 10 overshoots both ways and
    // is held at 0 or 10.
    Bar bar(0, 10, 1, 10, 5);
    bar.model.press(row.along);
    SCOPED_TRACE(testing::Message() << "along " << row.along);
    ASSERT_EQ(bar.effects.changes.size(), 1u);
    EXPECT_EQ(bar.effects.changes[0].position, row.position);
    EXPECT_EQ(bar.effects.changes[0].reason, row.reason);
    EXPECT_FALSE(bar.model.dragging());
  }
  Bar thumb(0, 10, 1, 10, 5);
  thumb.model.press(40);
  EXPECT_TRUE(thumb.model.dragging());
  EXPECT_TRUE(thumb.effects.changes.empty());
  EXPECT_EQ(thumb.effects.period, 0);  // a drag does not repeat
}

TEST(ScrollModel, HeldArrowRepeatsAfter500ThenEvery100UntilTheEnd) {
  struct Row {
    int along, start;
    std::vector<std::pair<int, long>> expected;  // position, time
  } rows[] = {
      {99, 0, {{1, 0}, {2, 500}, {3, 600}, {4, 700}, {5, 800}}},
      {0, 5, {{4, 0}, {3, 500}, {2, 600}, {1, 700}, {0, 800}}},
  };
  for (const Row& row : rows) {
    Bar bar(0, 5, 1, 1, row.start);
    bar.model.press(row.along);
    bar.effects.run_until(bar.model, 3000);
    std::vector<std::pair<int, long>> got;
    for (const auto& c : bar.effects.changes) got.emplace_back(c.position, c.at);
    EXPECT_EQ(got, row.expected) << "along " << row.along;
    // A tick at the end of the range changes nothing and leaves no record, so a timer still
    // running would show only here.
    EXPECT_EQ(bar.effects.period, 0) << "the timer stops at the end";
    EXPECT_EQ(bar.model.pressed(), Part::None);
  }
  // Released early, nothing more comes.
  Bar early(0, 50, 1, 1);
  early.model.press(99);
  // Stops between the tick at 600 and the one due at 700, so the release has a pending repeat to
  // cancel.
  early.effects.run_until(early.model, 650);
  early.model.release();
  early.effects.run_until(early.model, 3000);
  EXPECT_EQ(early.effects.changes.size(), 3u);  // 0, 500, 600
  EXPECT_EQ(early.effects.period, 0);
}

TEST(ScrollModel, HeldShaftStopsWhereThePointerIs) {
  // Range 0..100, large 10: each page moves the thumb a tenth of its free length.
  Bar bar(0, 100, 1, 10);
  bar.model.press(60);
  bar.effects.run_until(bar.model, 5000);
  int reached = bar.model.range().position;
  // The pointer is 40 pixels into the shaft, and 40 of the 51 free pixels is position 78. Pages of
  // 10 must therefore stop at 80: 70 falls short and 90 is a page too many.
  int under = position_at(bar.model.range(), 60, 100, 20, 9);
  EXPECT_GE(reached, under);
  EXPECT_LT(reached - 10, under) << "one page past the pointer at most";
  EXPECT_EQ(bar.effects.period, 0);
  for (const auto& c : bar.effects.changes) EXPECT_EQ(c.reason, kLargeDown);
}

TEST(ScrollModel, DragSnapsToSmallChangeFromMin) {
  Bar bar(2, 42, 4, 10, 2);
  bar.model.press(21);  // on the thumb, which starts at 20
  ASSERT_TRUE(bar.model.dragging());
  // The thumb has 48 pixels of travel, so the last moves go beyond it and must hold the position
  // at Max, 42.
  for (int along = 21; along < 100; ++along) bar.model.move(along);
  ASSERT_FALSE(bar.effects.changes.empty());
  for (const auto& c : bar.effects.changes) {
    EXPECT_EQ(c.reason, kDrag);
    if (c.position != 42) EXPECT_EQ((c.position - 2) % 4, 0) << c.position;
  }
  EXPECT_EQ(bar.effects.changes.back().position, 42);
  bar.model.release();
  EXPECT_FALSE(bar.model.dragging());
}

TEST(ScrollModel, KeysStepWithTheReverseReasons) {
  // Keys towards Min report the Down reasons and keys towards Max the Up ones, the opposite of
  // presses on the bar: 0x21 goes from 10 to 10 - 3 = 7 with kLargeDown.
  struct Row {
    long key;
    int position;
    Reason reason;
  } rows[] = {
      {0x21, 7, kLargeDown}, {0x22, 13, kLargeUp}, {0x25, 9, kSmallDown}, {0x26, 9, kSmallDown},
      {0x27, 11, kSmallUp},  {0x28, 11, kSmallUp}, {0x23, 20, kDrag},     {0x24, 0, kDrag},
  };
  for (const Row& row : rows) {
    Bar bar(0, 20, 1, 3, 10);
    EXPECT_TRUE(bar.model.key(row.key));
    ASSERT_EQ(bar.effects.changes.size(), 1u) << row.key;
    EXPECT_EQ(bar.effects.changes[0].position, row.position) << row.key;
    EXPECT_EQ(bar.effects.changes[0].reason, row.reason) << row.key;
  }
  Bar bar(0, 20, 1, 3, 10);
  EXPECT_FALSE(bar.model.key('A'));
  // A later position put carries no stale reason.
  bar.model.key(0x22);
  // The key left the position at 13, so 2 is a real change and adds the record that back() reads.
  bar.model.set_position(2);
  EXPECT_EQ(bar.effects.changes.back().reason, kDrag);
}

}  // namespace
}  // namespace kz::scroll
