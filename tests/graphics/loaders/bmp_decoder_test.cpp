// The BMP decoder on small files made here: each depth's expansion or reduction to
// 5-6-5, row order, run-length coding, and the faults it must refuse.
#include "graphics/loaders/bmp_decoder.h"

#include <gtest/gtest.h>

#include "tests/graphics/loaders/picture_files.h"

namespace kz::loaders {
namespace {

using testing::Bytes;

// Stores the low 16 bits, low byte first. The two bytes must already exist, because indexing
// doesn't grow the vector.
void put16(Bytes& b, size_t at, uint32_t v) {
  b[at] = uint8_t(v);
  b[at + 1] = uint8_t(v >> 8);
}
// The low half goes first, so 0x12345678 is stored as 78 56 34 12.
void put32(Bytes& b, size_t at, uint32_t v) {
  put16(b, at, v & 0xFFFF);
  put16(b, at + 2, v >> 16);
}

// A file with a 40-byte info header, the colour table, optional masks and the pixel bytes.
struct BmpFile {
  // The test cases fill these members by position, so reordering them or inserting one changes the
  // meaning of every case. A negative height marks a file whose top row is stored first.
  int32_t width = 1, height = 1;
  uint16_t bits = 8;
  // In the cases, compression 0 is plain, 1 and 2 are run-length coding for 8 and 4 bits, and 3
  // means masks follow the header. colours_used is written as given and not derived from colours;
  // the 16-entry cases leave it 0.
  uint32_t compression = 0, colours_used = 0;
  std::vector<uint32_t> colours;
  std::vector<uint32_t> masks;
  // Copied unchanged, so a case must supply the padding of each plain row to four bytes itself.
  Bytes pixels;

  Bytes bytes() const {
    // 14 bytes of file header and 40 of info header; whatever isn't set below stays 0.
    Bytes b(54, 0);
    b[0] = 'B';
    b[1] = 'M';
    put32(b, 14, 40);
    put32(b, 18, uint32_t(width));
    // The cast keeps the bit pattern, so a height of -2 is stored as 0xFFFFFFFE.
    put32(b, 22, uint32_t(height));
    put16(b, 26, 1);
    put16(b, 28, bits);
    put32(b, 30, compression);
    put32(b, 46, colours_used);
    // Masks come directly after the header and before any colour table.
    for (uint32_t m : masks) {
      b.resize(b.size() + 4);
      put32(b, b.size() - 4, m);
    }
    for (uint32_t c : colours) {
      b.resize(b.size() + 4);
      put32(b, b.size() - 4, c);
    }
    // The size at this moment is the offset of the pixels, so this has to come after the tables
    // and before the pixels are appended. With three masks and no colours it is 54 + 12 = 66. The
    // total size can only be filled in at the end.
    put32(b, 10, uint32_t(b.size()));
    b.insert(b.end(), pixels.begin(), pixels.end());
    put32(b, 2, uint32_t(b.size()));
    return b;
  }
};

// The output rows, each cut to its first bytes.
Bytes rows_of(const DecodedImage& image, uint32_t bytes_per_row) {
  Bytes out;
  for (uint32_t y = 0; y < image.height; ++y) {
    // Rows are row_bytes apart, which includes padding; a 3-pixel 8-bit row takes at least 4
    // bytes, of which only 3 are compared.
    const uint8_t* row = image.pixels.get() + y * image.row_bytes;
    out.insert(out.end(), row, row + bytes_per_row);
  }
  return out;
}

struct GoodCase {
  const char* name;
  BmpFile file;
  // The depth after decoding, not the file's: 1, 4 and 8 bits come out as 8-bit indexes, deeper
  // files as 16-bit pixels.
  uint8_t depth;
  Bytes rows;  // top row first, each the width's bytes
};

TEST(BmpDecoding, EachDepthComesOutTopRowFirst) {
  const std::vector<uint32_t> two = {0x000000, 0xFFFFFF};
  const std::vector<uint32_t> sixteen(16, 0x123456);
  // In the 1-bit case the bottom row 0xA0 starts with bits 1, 0, 1 and the top row 0x40 with 0, 1,
  // 0, so the top-first output is 0 1 0 1 0 1. Grey 0x84 keeps 5, 6 and 5 bits as 0x10, 0x21 and
  // 0x10, making 0x8430, stored as 30 84. In the first run-length case, 2 5 draws two fives, 0 0
  // ends the line, and 0 3 announces three literal bytes plus one padding byte. In the next, 0 2 1
  // 1 moves one right and one up before a single 7 is drawn.
  const std::vector<GoodCase> cases = {
      {"1-bit expands most significant bit first, bottom row stored first",
       {3, 2, 1, 0, 0, two, {}, {0xA0, 0, 0, 0, 0x40, 0, 0, 0}},
       8,
       {0, 1, 0, 1, 0, 1}},
      {"4-bit expands high nibble first", {3, 1, 4, 0, 0, sixteen, {}, {0x12, 0x30, 0, 0}}, 8, {1, 2, 3}},
      {"8-bit top-down file keeps its order", {2, -2, 8, 0, 0, sixteen, {}, {1, 2, 0, 0, 3, 4, 0, 0}}, 8, {1, 2, 3, 4}},
      {"24-bit becomes 5-6-5",
       {3, 1, 24, 0, 0, {}, {}, {0xFF, 0, 0, 0, 0xFF, 0, 0, 0, 0xFF, 0, 0, 0}},
       16,
       {0x1F, 0x00, 0xE0, 0x07, 0x00, 0xF8}},
      {"24-bit grey keeps the top bits", {1, 1, 24, 0, 0, {}, {}, {0x84, 0x84, 0x84, 0}}, 16, {0x30, 0x84}},
      {"32-bit without masks is 8-8-8",
       {2, 1, 32, 0, 0, {}, {}, {0, 0, 0xFF, 0, 0xFF, 0xFF, 0xFF, 0}},
       16,
       {0x00, 0xF8, 0xFF, 0xFF}},
      {"16-bit without masks is 5-5-5",
       {3, 1, 16, 0, 0, {}, {}, {0x00, 0x7C, 0xE0, 0x03, 0x1F, 0x00, 0, 0}},
       16,
       {0x00, 0xF8, 0xE0, 0x07, 0x1F, 0x00}},
      {"16-bit with 5-6-5 masks",
       {2, 1, 16, 3, 0, {}, {0xF800, 0x07E0, 0x001F}, {0x20, 0x00, 0x00, 0xF8}},
       16,
       {0x20, 0x00, 0x00, 0xF8}},
      {"32-bit with its own masks",
       {1, 1, 32, 3, 0, {}, {0x000000FF, 0x0000FF00, 0x00FF0000}, {0xFF, 0, 0, 0}},
       16,
       {0x00, 0xF8}},
      {"run-length 8-bit: a run, an end of line, literal pixels",
       {3, 2, 8, 1, 0, sixteen, {}, {2, 5, 0, 0, 0, 3, 1, 2, 3, 0, 0, 1}},
       8,
       {1, 2, 3, 5, 5, 0}},
      {"run-length 8-bit: a move leaves index 0",
       {3, 2, 8, 1, 0, sixteen, {}, {0, 2, 1, 1, 1, 7, 0, 1}},
       8,
       {0, 7, 0, 0, 0, 0}},
      {"run-length 4-bit: runs alternate the two nibbles", {3, 1, 4, 2, 0, sixteen, {}, {3, 0x12, 0, 1}}, 8, {1, 2, 1}},
      {"run-length 4-bit: literal pixels", {3, 1, 4, 2, 0, sixteen, {}, {0, 3, 0x45, 0x60, 0, 1}}, 8, {4, 5, 6}},
  };
  for (const GoodCase& c : cases) {
    Bytes file = c.file.bytes();
    DecodedImage image;
    DecodeResult result = decode_bmp(file.data(), file.size(), &image);
    ASSERT_TRUE(result.ok()) << c.name;
    EXPECT_EQ(image.depth, c.depth) << c.name;
    EXPECT_EQ(image.row_bytes % 4, 0u) << c.name;
    // Three 16-bit pixels compare 3 * 16 / 8 = 6 bytes per row.
    EXPECT_EQ(rows_of(image, image.width * c.depth / 8), c.rows) << c.name;
    if (c.depth == 8) {
      ASSERT_TRUE(image.palette) << c.name;
      // Reads entry 1 of the case's own table, so every case with depth 8 needs at least two
      // colours.
      EXPECT_EQ(image.palette[1], c.file.colours[1]) << c.name;
      EXPECT_EQ(image.palette[200], 0u) << "entries beyond the table stay 0: " << c.name;
    } else {
      // The output masks are 5-6-5 whatever the file used, including the 32-bit case whose red
      // sits in the lowest byte.
      EXPECT_EQ(image.red_mask, 0xF800u);
      EXPECT_EQ(image.green_mask, 0x07E0u);
      EXPECT_EQ(image.blue_mask, 0x001Fu);
    }
  }
}

TEST(BmpDecoding, OldCoreHeaderWithThreeByteColours) {
  Bytes b(26, 0);
  b[0] = 'B';
  b[1] = 'M';
  // A header size of 12 selects the old layout, with 16-bit width, height, planes and depth at
  // offsets 18 to 24. The file size at offset 2 stays 0, and the file must decode all the same.
  put32(b, 14, 12);
  put16(b, 18, 2);
  put16(b, 20, 1);
  put16(b, 22, 1);
  put16(b, 24, 1);
  // Two colours of three bytes, blue first, so 40 50 60 becomes 0x605040. The pixel byte 0x40 then
  // gives indexes 0 and 1.
  b.insert(b.end(), {0x10, 0x20, 0x30, 0x40, 0x50, 0x60});
  put32(b, 10, uint32_t(b.size()));
  b.insert(b.end(), {0x40, 0, 0, 0});
  DecodedImage image;
  ASSERT_TRUE(decode_bmp(b.data(), b.size(), &image).ok());
  EXPECT_EQ(rows_of(image, 2), (Bytes{0, 1}));
  EXPECT_EQ(image.palette[1], 0x605040u);
}

// Holds finished bytes rather than a BmpFile, since some faults are made by damaging the built
// file.
struct BadCase {
  const char* name;
  Bytes file;
  DecodeStatus status;
};

TEST(BmpDecoding, FaultsAreRefused) {
  const std::vector<uint32_t> four(4, 0);
  // The description is taken by value, so base stays intact, and the change is made before bytes()
  // computes offsets and sizes.
  auto with = [](BmpFile f, auto change) {
    change(f);
    return f.bytes();
  };
  // Indexes 0 to 3 use the whole four-colour table, so changing pixels[4] to 4 gives the first
  // index outside it.
  const BmpFile base = {2, 2, 8, 0, 0, four, {}, {0, 1, 0, 0, 2, 3, 0, 0}};
  Bytes bad_signature = base.bytes();
  bad_signature[0] = 'b';
  Bytes short_pixels = base.bytes();
  // The byte removed is padding of the last row, so even a row missing only its padding counts as
  // cut short.
  short_pixels.pop_back();
  Bytes header_past_end = base.bytes();
  put32(header_past_end, 14, 4000);
  // The 60000-pixel file also has far too few pixel bytes, yet out_of_memory is expected, so the
  // size limit has to be checked before the row data.
  const std::vector<BadCase> cases = {
      {"wrong signature", bad_signature, DecodeStatus::malformed},
      {"nothing but the signature", Bytes{'B', 'M'}, DecodeStatus::malformed},
      {"2 bits per pixel", with(base, [](BmpFile& f) { f.bits = 2; }), DecodeStatus::unsupported_depth},
      {"0 bits per pixel", with(base, [](BmpFile& f) { f.bits = 0; }), DecodeStatus::unsupported_depth},
      {"33 bits per pixel", with(base, [](BmpFile& f) { f.bits = 33; }), DecodeStatus::unsupported_depth},
      {"pixel rows cut short", short_pixels, DecodeStatus::malformed},
      {"header longer than the file", header_past_end, DecodeStatus::malformed},
      {"zero width", with(base, [](BmpFile& f) { f.width = 0; }), DecodeStatus::malformed},
      {"negative width", with(base, [](BmpFile& f) { f.width = -2; }), DecodeStatus::malformed},
      {"60000 pixels wide", with(base, [](BmpFile& f) { f.width = 60000; }), DecodeStatus::out_of_memory},
      {"more colours than the depth has", with(base, [](BmpFile& f) { f.colours_used = 257; }),
       DecodeStatus::malformed},
      {"a pixel beyond the colour table", with(base, [](BmpFile& f) { f.pixels[4] = 4; }), DecodeStatus::malformed},
      {"overlapping masks",
       with(base,
            [](BmpFile& f) {
              // The first two masks share 0x0F00. The colour table is emptied because this depth
              // takes masks instead.
              f.bits = 16, f.compression = 3, f.colours = {}, f.masks = {0xFF00, 0x0FF0, 0xF};
            }),
       DecodeStatus::malformed},
      {"a mask wider than the pixel",
       with(base,
            [](BmpFile& f) {
              // 0xF0000 occupies bits 16 to 19, just above a 16-bit pixel.
              f.bits = 16, f.compression = 3, f.colours = {}, f.masks = {0xF0000, 0xF0, 0xF};
            }),
       DecodeStatus::malformed},
      {"a mask in two pieces",
       with(base,
            [](BmpFile& f) {
              // Bits 15 and 11 are set with a gap between them; nothing overlaps, so the gap is
              // the only fault.
              f.bits = 16, f.compression = 3, f.colours = {}, f.masks = {0x8800, 0xF0, 0xF};
            }),
       DecodeStatus::malformed},
      {"run-length coding of a 24-bit file", with(base, [](BmpFile& f) { f.bits = 24, f.compression = 1; }),
       DecodeStatus::malformed},
      {"compression method 4", with(base, [](BmpFile& f) { f.compression = 4; }), DecodeStatus::malformed},
      {"a run past the end of the row",
       with(base,
            [](BmpFile& f) {
              // A run of 3 in a row 2 pixels wide. The proper end marker 0 1 leaves the run as the
              // only fault.
              f.compression = 1, f.pixels = {3, 1, 0, 1};
            }),
       DecodeStatus::malformed},
      {"a move past the top", with(base, [](BmpFile& f) { f.compression = 1, f.pixels = {0, 2, 0, 3, 0, 1}; }),
       DecodeStatus::malformed},
      {"literal pixels past the data",
       with(base,
            [](BmpFile& f) {
              // Four literal pixels are announced but only one byte follows.
              f.compression = 1, f.pixels = {0, 4, 1};
            }),
       DecodeStatus::malformed},
      {"no end of bitmap",
       with(base,
            [](BmpFile& f) {
              // The run fills one row, then the data stops without the 0 1 marker.
              f.compression = 1, f.pixels = {2, 1};
            }),
       DecodeStatus::malformed},
      {"a run-length image of 128 MB from a few bytes",
       with(base,
            [](BmpFile& f) {
              // 32000 * 4000 is 128,000,000 pixels of one byte, claimed by two bytes of data. The
              // end marker is valid, so the refusal must come from the size, and as malformed
              // rather than out_of_memory.
              f.width = 32000, f.height = 4000, f.compression = 1, f.pixels = {0, 1};
            }),
       DecodeStatus::malformed},
      {"run-length file stored top down",
       with(base,
            [](BmpFile& f) {
              f.compression = 1, f.height = -2, f.pixels = {0, 1};
            }),
       DecodeStatus::malformed},
  };
  for (const BadCase& c : cases) {
    // A fresh image for each case, so that pixels found afterwards could only come from this call.
    // A refused file must leave none, even when the fault lies deep in the pixel data.
    DecodedImage image;
    EXPECT_EQ(decode_bmp(c.file.data(), c.file.size(), &image).status, c.status) << c.name;
    EXPECT_FALSE(image.pixels) << c.name;
  }
}

}  // namespace
}  // namespace kz::loaders
