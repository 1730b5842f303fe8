#pragma once
// The samples of a tone: unsigned 8-bit, one channel, 44100 per second. A short tone is
// one block played once; a longer one is one period of the wave, cut at its last rising
// crossing so that it repeats without a click, played in a loop and followed by a fade-out.
// The loops and the fade together last the tone's duration, within half a looped block.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace kz::audio {

constexpr int kToneRate = 44100;
constexpr uint8_t kToneSilence = 127;
constexpr size_t kFadeSamples = 441;  // 10 ms
constexpr size_t kShortestPeriodBlock = 250;
constexpr int32_t kLongestSingleBlockMs = 10;

struct TonePlan {
  std::vector<uint8_t> block;  // played once, or `loops` times when `looped`
  bool looped = false;
  uint32_t loops = 0;  // counted for the block after the cut
  size_t period_samples = 0;  // the looped block's length before the cut (0 for a single block)
  std::vector<uint8_t> fade;  // after a looped block only
  // Every sample in the order they sound.
  std::vector<uint8_t> samples() const;
};

// The amplitude for a volume of 0 to 100.
int tone_amplitude(int volume);

// count samples of 127 + amplitude * sin(2 pi frequency i / 44100), truncated.
std::vector<uint8_t> sine_samples(int32_t frequency, size_t count, int amplitude);

// The length that ends the block at its last rising crossing: i - 1 for the last i whose
// predecessor lies in 119..127 while it is 128 or more; the whole block when there is none.
// Crossings of the first rise, before any sample was 128 or more, count as none.
size_t rising_crossing_length(const std::vector<uint8_t>& block);

// The 10 ms fade-out after a looped block: the sine with an amplitude falling to 0.
std::vector<uint8_t> fade_out_samples(int32_t frequency, int amplitude);

// Throws std::bad_alloc when the samples cannot be held.
TonePlan plan_tone(int32_t frequency, int32_t duration_ms, int volume);

}  // namespace kz::audio
