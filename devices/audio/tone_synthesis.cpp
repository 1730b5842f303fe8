#include "devices/audio/tone_synthesis.h"

#include <cmath>

namespace kz::audio {

namespace {

// The value the synthesis has always used; a more precise pi changes samples.
constexpr double kPi = 3.1415926535;

double phase(int32_t frequency, size_t i) { return 2 * kPi * frequency * static_cast<double>(i) / kToneRate; }

uint8_t sample(double value) { return static_cast<uint8_t>(static_cast<int>(value)); }

// The loops of a block of `block` samples that, with the fade after them, come nearest to the
// duration. Counted for the block as it is played: the cut shortens it (440 Hz loops 200 of
// its 250 samples), and loops counted for the uncut block would end the tone early.
uint32_t loops_for(int32_t duration_ms, size_t block) {
  const int64_t wanted = int64_t{duration_ms} * kToneRate / 1000 - static_cast<int64_t>(kFadeSamples);
  if (wanted <= 0) return 0;
  const int64_t loops = (wanted + static_cast<int64_t>(block / 2)) / static_cast<int64_t>(block);
  return loops > int64_t{UINT32_MAX} ? UINT32_MAX : static_cast<uint32_t>(loops);
}

}  // namespace

int tone_amplitude(int volume) { return volume * 127 / 100; }

std::vector<uint8_t> sine_samples(int32_t frequency, size_t count, int amplitude) {
  std::vector<uint8_t> samples(count);
  for (size_t i = 0; i < count; ++i) samples[i] = sample(kToneSilence + amplitude * std::sin(phase(frequency, i)));
  return samples;
}

size_t rising_crossing_length(const std::vector<uint8_t>& block) {
  // Only a crossing after the wave has once been above the middle ends a whole period: the
  // first rise of a block that holds one period (441 samples of 100 Hz) or a slow one (1 Hz)
  // would cut it to nothing or to a flat stretch.
  size_t first_high = 0;
  while (first_high < block.size() && block[first_high] < 128) ++first_high;
  for (size_t i = block.size(); i-- > first_high + 2;) {
    if (block[i - 1] >= 119 && block[i - 1] <= 127 && block[i] >= 128) return i - 1;
  }
  return block.size();
}

std::vector<uint8_t> fade_out_samples(int32_t frequency, int amplitude) {
  std::vector<uint8_t> samples(kFadeSamples);
  for (size_t i = 0; i < kFadeSamples; ++i) {
    double envelope = amplitude * static_cast<double>(kFadeSamples - i) / kFadeSamples;
    samples[i] = sample(kToneSilence + envelope * std::sin(phase(frequency, i)));
  }
  return samples;
}

TonePlan plan_tone(int32_t frequency, int32_t duration_ms, int volume) {
  TonePlan plan;
  int amplitude = tone_amplitude(volume);
  if (duration_ms <= kLongestSingleBlockMs) {
    int64_t count = duration_ms > 0 ? int64_t{duration_ms} * kToneRate / 1000 : 0;
    plan.block = sine_samples(frequency, static_cast<size_t>(count), amplitude);
    return plan;
  }
  size_t period = frequency > 0 ? static_cast<size_t>(kToneRate / frequency) : 0;
  if (period < kShortestPeriodBlock) period = kShortestPeriodBlock;
  plan.looped = true;
  plan.period_samples = period;
  plan.block = sine_samples(frequency, period, amplitude);
  plan.block.resize(rising_crossing_length(plan.block));
  plan.loops = loops_for(duration_ms, plan.block.size());
  plan.fade = fade_out_samples(frequency, amplitude);
  return plan;
}

std::vector<uint8_t> TonePlan::samples() const {
  std::vector<uint8_t> all;
  size_t times = looped ? loops : 1;
  all.reserve(block.size() * times + fade.size());
  for (size_t k = 0; k < times; ++k) all.insert(all.end(), block.begin(), block.end());
  all.insert(all.end(), fade.begin(), fade.end());
  return all;
}

}  // namespace kz::audio
