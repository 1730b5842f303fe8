// The wave file check reads the first bytes of any file a script names.
#include <cstddef>
#include <cstdint>

#include "devices/audio/wave_file_check.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  kz::audio::is_playable_wave(data, size, size);
  kz::audio::is_playable_wave(data, size, uint64_t{size} + 4096);
  return 0;
}
