#pragma once
// Whether the first bytes of a file make a wave file that can be played: a RIFF form of
// type WAVE with a usable format chunk before its data chunk.
#include <cstddef>
#include <cstdint>

namespace kz::audio {

// How much of a file the check needs at most.
constexpr size_t kWaveHeaderBytes = 64 * 1024;

// head: the first bytes of the file (up to kWaveHeaderBytes); file_size: its whole length.
bool is_playable_wave(const uint8_t* head, size_t size, uint64_t file_size);

}  // namespace kz::audio
