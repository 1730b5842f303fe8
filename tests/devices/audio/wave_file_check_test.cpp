// Which files count as playable wave files before they reach the player.
#include "devices/audio/wave_file_check.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Wave files are put together in memory from small builders and given to is_playable_wave, which
// must accept or refuse each one. Numbers are written low byte first, chunks wrap a body with its
// id and size, and riff puts the outer header around the chunks. The checker gets the bytes at
// hand and the size of the whole file separately, so the last test can pass just the head of a
// longer file.
std::string u32(uint32_t v) { return std::string{char(v), char(v >> 8), char(v >> 16), char(v >> 24)}; }
// The size field leaves out the padding byte: "abc" is stored with size 3 but takes 8 + 3 + 1 = 12
// bytes, because chunks start at even offsets.
std::string chunk(const std::string& id, const std::string& body) {
  return id + u32(static_cast<uint32_t>(body.size())) + body + (body.size() % 2 ? std::string(1, '\0') : "");
}
// PCM, mono, 8000 per second, 8 bits.
std::string format_body(uint16_t tag = 1, uint16_t channels = 1, uint32_t rate = 8000, uint16_t align = 1) {
  return std::string{char(tag), char(tag >> 8), char(channels), char(channels >> 8)} + u32(rate) + u32(rate * align) +
         std::string{char(align), char(align >> 8), 8, 0};
}
std::string riff(const std::string& chunks) {
  // The size counts the four bytes of "WAVE" and the chunks, but not "RIFF" or the size field
  // itself.
  return "RIFF" + u32(static_cast<uint32_t>(4 + chunks.size())) + "WAVE" + chunks;
}

bool playable(const std::string& bytes, uint64_t file_size = 0) {
  // A file_size of 0 means that the bytes are the whole file.
  return kz::audio::is_playable_wave(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(),
                                     file_size ? file_size : bytes.size());
}

TEST(WaveFileCheck, WhatPlays) {
  const std::string data = chunk("data", std::string(16, '\x80'));
  struct Case {
    const char* name;
    std::string bytes;
    bool plays;
  };
  // The order matters: a format after the data does not count. The cut at 24 bytes leaves 12 of
  // header, 8 of chunk header and 4 of the format. In the last row, 0xFFFFFFF0 added to the offset
  // 20 would wrap to 4 in 32 bits and look like a valid position.
  const Case cases[] = {
      {"format then data", riff(chunk("fmt ", format_body()) + data), true},
      {"a list chunk of odd length before", riff(chunk("LIST", "abc") + chunk("fmt ", format_body()) + data), true},
      {"empty file", "", false},
      {"text", "this is not a sound at all", false},
      {"a RIFF form of another type", "RIFF" + u32(4) + "AVI ", false},
      {"no format before the data", riff(data + chunk("fmt ", format_body())), false},
      {"no data", riff(chunk("fmt ", format_body())), false},
      {"empty data", riff(chunk("fmt ", format_body()) + chunk("data", "")), false},
      {"a short format", riff(chunk("fmt ", format_body().substr(0, 12)) + data), false},
      {"format tag 0", riff(chunk("fmt ", format_body(0)) + data), false},
      {"no channels", riff(chunk("fmt ", format_body(1, 0)) + data), false},
      {"rate 0", riff(chunk("fmt ", format_body(1, 1, 0)) + data), false},
      {"cut inside the format", riff(chunk("fmt ", format_body())).substr(0, 24), false},
      {"a chunk longer than the file", riff("JUNK" + u32(0xFFFFFFF0u) + "x"), false},
  };
  for (const Case& c : cases) EXPECT_EQ(playable(c.bytes), c.plays) << c.name;
}

TEST(WaveFileCheck, DataBeyondTheFileIsDamaged) {
  // The headers take 44 bytes and 10 of the 1000 data bytes follow, 54 in all. With 990 more in
  // the file the size is 1044, exactly where the data ends.
  std::string bytes = riff(chunk("fmt ", format_body()) + "data" + u32(1000) + std::string(10, '\x80'));
  EXPECT_FALSE(playable(bytes));
  // Only the head was read: the rest of the data is in the file.
  EXPECT_TRUE(playable(bytes, bytes.size() + 990));
}

}  // namespace
