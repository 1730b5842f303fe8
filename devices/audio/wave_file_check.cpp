/*
 * Walks the chunks that follow the 12-byte RIFF header until the data chunk settles the answer.
 * Running out of bytes before that, or meeting an unusable format chunk, gives false.
 */
#include "devices/audio/wave_file_check.h"

#include <cstring>

namespace kz::audio {

namespace {

uint32_t load_u32(const uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16 | uint32_t{p[3]} << 24; }
uint16_t load_u16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }

bool usable_format(const uint8_t* chunk, uint32_t size) {
  if (size < 16) return false;
  uint16_t tag = load_u16(chunk), channels = load_u16(chunk + 2), block_align = load_u16(chunk + 12);
  uint32_t rate = load_u32(chunk + 4);
  return tag != 0 && channels != 0 && rate != 0 && block_align != 0;
}

}  // namespace

bool is_playable_wave(const uint8_t* head, size_t size, uint64_t file_size) {
  if (size < 12 || size > file_size) return false;
  if (std::memcmp(head, "RIFF", 4) != 0 || std::memcmp(head + 8, "WAVE", 4) != 0) return false;
  bool format = false;
  uint64_t at = 12;
  while (at + 8 <= size) {
    const uint8_t* chunk = head + static_cast<size_t>(at);
    uint32_t length = load_u32(chunk + 4);
    // The samples may reach beyond the bytes in memory, so their end is held against file_size;
    // the format chunk is read here and must fit in size.
    if (std::memcmp(chunk, "data", 4) == 0) return format && at + 8 + uint64_t{length} <= file_size && length > 0;
    if (std::memcmp(chunk, "fmt ", 4) == 0) {
      if (at + 8 + uint64_t{length} > size) return false;
      format = usable_format(chunk + 8, length);
      if (!format) return false;
    }
    // A 5-byte chunk at 12 puts the next at 12 + 8 + 5 + 1 = 26. The 64-bit sum keeps a huge
    // length from wrapping backwards.
    at += 8 + uint64_t{length} + (length & 1);  // chunks are padded to an even length
    if (at > size) return false;
  }
  return false;
}

}  // namespace kz::audio
