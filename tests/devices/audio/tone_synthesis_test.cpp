// The samples of tones: block sizes, loops, the cut at the last rising crossing, the fade.
#include "devices/audio/tone_synthesis.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

namespace {

using kz::audio::plan_tone;
using kz::audio::rising_crossing_length;
using kz::audio::TonePlan;

// One row of the table in the next test: the first three numbers go to plan_tone, and the rest are
// compared with the plan it returns.
struct PlanCase {
  const char* name;
  int32_t frequency, duration, volume;
  bool looped;
  size_t period;  // block length before the cut (looped) or the single block's length
  // At 440 Hz for 1000 ms, 44100 samples less the 441 of the fade leave 43659; over a cut block of
  // 200 that is 218.3, so 218 loops. The count is rounded, not truncated: 0 Hz gives 43659 / 250 =
  // 174.6 and expects 175.
  uint32_t loops;        // of the block after the cut, with the fade nearest the duration
  size_t played_block;  // after the cut
};

TEST(TonePlan, BlockSizesLoopsAndTheCut) {
  const PlanCase cases[] = {
      {"440 Hz for a second: 44100/440 = 100 is raised to 250", 440, 1000, 100, true, 250, 218, 200},
      {"100 Hz for half a second: 49 whole periods of 441 and the fade", 100, 500, 100, true, 441, 49, 441},
      {"1000 Hz: four periods of the 250", 1000, 1000, 100, true, 250, 248, 176},
      {"5 ms: one block played once", 440, 5, 100, false, 220, 0, 220},
      {"10 ms is still a single block", 440, 10, 100, false, 441, 0, 441},
      {"11 ms: the fade alone comes nearest", 440, 11, 100, true, 250, 0, 200},
      {"16 ms loops once", 440, 16, 100, true, 250, 1, 200},
      {"no duration plays nothing", 440, 0, 100, false, 0, 0, 0},
      {"a negative duration plays nothing", 440, -20, 100, false, 0, 0, 0},
      {"0 Hz takes the 250 and stays flat", 0, 1000, 100, true, 250, 175, 250},
      {"a negative frequency takes the 250", -440, 1000, 100, true, 250, 291, 150},
      {"1 Hz: a block longer than the tone loops no time", 1, 500, 100, true, 44100, 0, 44100},
      {"the longest duration does not overflow", 44100, 2000000000, 100, true, 250, 352799998, 250},
  };
  for (const PlanCase& c : cases) {
    SCOPED_TRACE(c.name);
    TonePlan plan = plan_tone(c.frequency, c.duration, c.volume);
    EXPECT_EQ(plan.looped, c.looped);
    // After the cut the block no longer tells its first length, so a looped plan is checked
    // through period_samples and a single block through its own size.
    EXPECT_EQ(plan.looped ? plan.period_samples : plan.block.size(), c.period);
    EXPECT_EQ(plan.loops, c.loops);
    EXPECT_EQ(plan.block.size(), c.played_block);
    // A tone of up to 10 ms is one block with no fade. From 11 ms on the fade is there even when
    // the loop count is 0.
    EXPECT_EQ(plan.fade.size(), c.looped ? kz::audio::kFadeSamples : 0u);
  }
}

// The cut shortens the looped block by up to most of it (2000 Hz keeps 88 of 250): a tone
// lasts its duration, fade included, only when its loops are counted after the cut.
TEST(TonePlan, AToneLastsItsDurationWithinHalfALoopedBlock) {
  for (int32_t frequency : {0, 1, 100, 177, 300, 440, 1000, 2000, 5000, 11025, 20000}) {
    for (int32_t duration : {11, 20, 100, 1000, 5000}) {
      SCOPED_TRACE(testing::Message() << frequency << " Hz, " << duration << " ms");
      TonePlan plan = plan_tone(frequency, duration, 100);
      // 44.1 samples per millisecond, kept in whole numbers: 11 ms gives 4851 / 10 = 485.
      const long wanted = duration * 441L / 10;
      const long sounded = static_cast<long>(plan.samples().size());
      // Rounding to the nearest loop misses by at most half a block. At 440 Hz and 11 ms the fade
      // alone sounds, 441 samples for 485, and the 44 missing are within 100.
      EXPECT_LE(std::labs(sounded - wanted), static_cast<long>(plan.block.size() / 2))
          << sounded << " samples sounded for " << wanted << ", a looped block of " << plan.block.size();
    }
  }
}

TEST(TonePlan, SamplesAreTheTruncatedSine) {
  struct Sample {
    int32_t frequency;
    int volume;
    size_t index;
    int value;
  };
  // 100 Hz peaks near sample 110 (253.99: truncated, not rounded) and dips near 330.
  const Sample cases[] = {{100, 100, 0, 127},   {100, 100, 1, 128}, {100, 100, 110, 253},
                          {100, 100, 220, 127}, {100, 100, 330, 0}, {100, 50, 110, 189},
                          {100, 50, 330, 64},   {440, 100, 1, 134}, {440, 100, 5, 166}};
  for (const Sample& c : cases) {
    SCOPED_TRACE(testing::Message() << c.frequency << " Hz, volume " << c.volume << ", sample " << c.index);
    EXPECT_EQ(plan_tone(c.frequency, 500, c.volume).block.at(c.index), c.value);
  }
}

TEST(TonePlan, VolumeZeroIsFlatEverywhere) {
  // 5 ms takes the path of the single block, 1000 ms that of loops and fade; both must be flat.
  for (int32_t duration : {5, 1000}) {
    std::vector<uint8_t> samples = plan_tone(440, duration, 0).samples();
    // all_of is true for an empty range, so without this check a plan with no samples would pass.
    ASSERT_FALSE(samples.empty());
    EXPECT_TRUE(std::all_of(samples.begin(), samples.end(), [](uint8_t s) { return s == 127; })) << duration;
  }
}

TEST(TonePlan, TheFadeFallsToSilence) {
  TonePlan plan = plan_tone(440, 1000, 100);
  ASSERT_EQ(plan.fade.size(), 441u);
  EXPECT_EQ(plan.fade[0], 127);
  EXPECT_EQ(plan.fade[1], 134);  // the full amplitude at the start
  // The largest distance from the middle value 127 over the samples from `from` up to, not
  // including, `to`.
  auto swing = [&](size_t from, size_t to) {
    int most = 0;
    for (size_t i = from; i < to; ++i) most = std::max(most, std::abs(plan.fade[i] - 127));
    return most;
  };
  // A 440 Hz wave takes about 100 samples, so the first 110 are sure to hold a peak.
  EXPECT_GT(swing(0, 110), 110);
  EXPECT_LE(swing(397, 441), 127 * 44 / 441 + 1);  // the last tenth stays within a tenth
  EXPECT_LE(swing(436, 441), 1);
}

TEST(TonePlan, SamplesAreTheLoopsThenTheFade) {
  TonePlan plan = plan_tone(440, 1000, 100);
  std::vector<uint8_t> all = plan.samples();
  // 218 loops of 200 end at sample 43600, and the fade fills the rest up to 44041. Loop 217 below
  // is the last one and touches the fade.
  ASSERT_EQ(all.size(), 218u * 200 + 441);
  for (size_t loop : {size_t{0}, size_t{100}, size_t{217}}) {
    EXPECT_TRUE(std::equal(plan.block.begin(), plan.block.end(), all.begin() + loop * 200)) << loop;
  }
  EXPECT_TRUE(std::equal(plan.fade.begin(), plan.fade.end(), all.end() - 441));
}

// A rise is a sample from 119 to 127 followed by one of at least 128, and the length is the index
// of the lower sample. In the second case 119 stands at index 3, so samples 0 to 2 stay and the
// next loop starts again where the wave rises. The wave's opening climb is no place to cut, as
// that would leave next to nothing.
TEST(RisingCrossing, LengthEndsBeforeTheLastRise) {
  struct Case {
    const char* name;
    std::vector<uint8_t> block;
    size_t length;
  };
  const Case cases[] = {
      {"empty", {}, 0},
      {"the last of two rises", {120, 130, 200, 119, 128, 50}, 3},
      {"the predecessor's range starts at 119", {200, 118, 128, 50}, 4},
      {"and ends at 127", {200, 127, 128, 50}, 1},
      {"the rise must reach 128", {200, 127, 127, 50}, 4},
      {"a rise at the first sample alone leaves the whole block", {127, 128, 200, 100}, 4},
      {"so does a slow first rise", {127, 127, 127, 128, 130, 100}, 6},
      {"the rise after the first counts", {127, 127, 127, 128, 130, 127, 128}, 5},
      {"a wave that starts high", {130, 120, 128, 100}, 1},
      {"no rise at all", {130, 140, 150}, 3},
  };
  for (const Case& c : cases) EXPECT_EQ(rising_crossing_length(c.block), c.length) << c.name;
}

}  // namespace
