// The RGX decoder on small files made here: the header, rows of run-length coded
// bytes (runs may cross rows), the FILE wrapper and damaged files.
#include "graphics/loaders/rgx_decoder.h"

#include <gtest/gtest.h>

#include "tests/graphics/loaders/picture_files.h"

namespace kz::loaders {
namespace {

using testing::Bytes;

// Builds a 128-byte header followed by the coded bytes. Maxima are inclusive and stored low byte
// first, so width 8 from xmin 3 gives an xmax of 10. Only the low byte of line_bytes is written,
// so it has to stay below 256.
Bytes rgx(uint32_t width, uint32_t height, uint8_t depth, uint32_t line_bytes, const Bytes& coded) {
  Bytes b(128, 0);
  b[0] = 10;
  b[3] = depth;
  b[4] = 3;  // xmin 3, ymin 0: the size counts from the minimum
  b[8] = uint8_t(3 + width - 1);
  b[9] = uint8_t((3 + width - 1) >> 8);
  b[10] = uint8_t(height - 1);
  b[11] = uint8_t((height - 1) >> 8);
  b[66] = uint8_t(line_bytes);
  b.insert(b.end(), coded.begin(), coded.end());
  return b;
}

// Puts inner behind a 36-byte record and a name of name_length zero bytes. The extra block is a
// four-byte length, low byte first, and then that many bytes: 3 and three 9s. With a 12-byte name
// and the block, inner starts at 36 + 12 + 7 = 55.
Bytes wrapped(const Bytes& inner, uint8_t name_length, bool extra_block) {
  Bytes b(36 + name_length, 0);
  b[0] = 'F', b[1] = 'I', b[2] = 'L', b[3] = 'E';
  b[16] = name_length;
  b[17] = extra_block ? 0x40 : 0;
  if (extra_block) b.insert(b.end(), {3, 0, 0, 0, 9, 9, 9});
  b.insert(b.end(), inner.begin(), inner.end());
  return b;
}

struct Case {
  const char* name;
  Bytes file;
  uint32_t width, height, row_bytes;
  Bytes rows;  // each row's first line-bytes bytes, top row first
  uint32_t line_bytes;
};

TEST(RgxDecoding, RowsComeFromTheRunLengthData) {
  // 8 pixels of 2 bits: two bytes a row.
  const Bytes plain = rgx(8, 2, 2, 2, {0xC2, 0x1B, 0x05, 0x06});
  // A byte of 0xC0 or above holds a count in its low six bits and repeats the byte after it: 0xC4,
  // 0x1B gives four 0x1B, two for each 2-byte row. A data byte such as 0xC7 therefore has to be
  // coded as a run of one.
  const std::vector<Case> cases = {
      {"runs ending at each row", rgx(8, 2, 2, 2, {0xC2, 0x1B, 0xC2, 0x05}), 8, 2, 4, {0x1B, 0x1B, 0x05, 0x05}, 2},
      {"a run crossing into the next row", rgx(8, 2, 2, 2, {0xC4, 0x1B}), 8, 2, 4, {0x1B, 0x1B, 0x1B, 0x1B}, 2},
      {"literal bytes below 0xC0", plain, 8, 2, 4, {0x1B, 0x1B, 0x05, 0x06}, 2},
      {"a run of one byte 0xC0 or above", rgx(4, 1, 2, 1, {0xC1, 0xC7}), 4, 1, 4, {0xC7}, 1},
      {"a run of zero bytes gives nothing", rgx(4, 1, 2, 1, {0xC0, 0x11, 0x22}), 4, 1, 4, {0x22}, 1},
      {"3 pixels wide: rows of 4 bytes", rgx(3, 1, 2, 1, {0x2A}), 3, 1, 4, {0x2A}, 1},
      {"4-bit like 2-bit", rgx(4, 1, 4, 2, {0x12, 0x34}), 4, 1, 4, {0x12, 0x34}, 2},
      {"inside a FILE record", wrapped(plain, 16, false), 8, 2, 4, {0x1B, 0x1B, 0x05, 0x06}, 2},
      {"inside a FILE record with an extra block", wrapped(plain, 12, true), 8, 2, 4, {0x1B, 0x1B, 0x05, 0x06}, 2},
  };
  for (const Case& c : cases) {
    DecodedImage image;
    ASSERT_TRUE(decode_rgx(c.file.data(), c.file.size(), &image).ok()) << c.name;
    EXPECT_EQ(image.width, c.width) << c.name;
    EXPECT_EQ(image.height, c.height) << c.name;
    EXPECT_EQ(image.row_bytes, c.row_bytes) << c.name;
    // Worked out from the image's own depth: 2 gives 7 and 4 gives 15.
    EXPECT_EQ(image.red_mask, image.depth * 4u - 1) << c.name;
    EXPECT_FALSE(image.palette) << c.name;
    Bytes rows;
    for (uint32_t y = 0; y < image.height; ++y) {
      const uint8_t* row = image.pixels.get() + y * image.row_bytes;
      // Takes only the coded part of each row; the padding up to row_bytes is not compared.
      rows.insert(rows.end(), row, row + c.line_bytes);
    }
    EXPECT_EQ(rows, c.rows) << c.name;
  }
}

TEST(RgxDecoding, ScanLinesLongerThanTheRowAreCut) {
  // 4 pixels of 2 bits fill one byte, but each coded line has 6: the row keeps its 4.
  Bytes file = rgx(4, 2, 2, 6, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12});
  DecodedImage image;
  ASSERT_TRUE(decode_rgx(file.data(), file.size(), &image).ok());
  // The next check reads 8 bytes as two rows of 4, so it must not run with another row length.
  // Bytes 5 and 6 are dropped, and the second row starts at 7.
  ASSERT_EQ(image.row_bytes, 4u);
  EXPECT_EQ(Bytes(image.pixels.get(), image.pixels.get() + 8), (Bytes{1, 2, 3, 4, 7, 8, 9, 10}));
}

TEST(RgxDecoding, FaultsAreRefused) {
  Bytes wrong_first = rgx(4, 1, 2, 1, {0});
  wrong_first[0] = 11;
  Bytes inverted = rgx(4, 1, 2, 1, {0});
  inverted[8] = 0;  // xmax below xmin
  Bytes huge = rgx(4, 1, 2, 1, {0});
  // xmin is cleared as well, since 0xFFFF - 0 + 1 is 65536, while an xmin of 3 would leave 65533.
  huge[8] = 0xFF, huge[9] = 0xFF, huge[4] = 0;
  Bytes long_block = wrapped(rgx(4, 1, 2, 1, {0}), 4, true);
  // Offset 40 is 36 plus the 4-byte name, the low byte of the block's length; it moves if the name
  // length changes.
  long_block[40] = 200;  // the extra block claims more bytes than follow
  // Each file is meant to fail for one reason. The short header is filled with 10 so that its
  // first byte is right, and 0xC3, 0x1B yields three of the four bytes needed.
  const struct {
    const char* name;
    Bytes file;
    DecodeStatus status;
  } cases[] = {
      {"first byte not 10", wrong_first, DecodeStatus::malformed},
      {"header cut short", Bytes(100, 10), DecodeStatus::malformed},
      {"xmax below xmin", inverted, DecodeStatus::malformed},
      {"65536 pixels wide", huge, DecodeStatus::out_of_memory},
      {"3 bits per pixel", rgx(4, 1, 3, 1, {0}), DecodeStatus::malformed},
      {"rows run out of data", rgx(8, 2, 2, 2, {0xC3, 0x1B}), DecodeStatus::malformed},
      {"a count with no byte to repeat", rgx(4, 1, 2, 1, {0xC1}), DecodeStatus::malformed},
      {"far too little data for the size", rgx(1000, 1000, 2, 250, {0xFF, 0}), DecodeStatus::malformed},
      {"coded lines shorter than a row", rgx(8, 1, 2, 1, {0x1B}), DecodeStatus::malformed},
      {"a FILE record cut short", Bytes{'F', 'I', 'L', 'E', 0, 0}, DecodeStatus::malformed},
      {"a FILE record's extra block past the end", long_block, DecodeStatus::malformed},
  };
  for (const auto& c : cases) {
    // A fresh image for each case, so the pixels check below cannot be affected by an earlier one.
    DecodedImage image;
    EXPECT_EQ(decode_rgx(c.file.data(), c.file.size(), &image).status, c.status) << c.name;
    EXPECT_FALSE(image.pixels) << c.name;
  }
}

}  // namespace
}  // namespace kz::loaders
