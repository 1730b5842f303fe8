// The PNG decoder on small files made here: chunk rules and their messages, the five
// filters, each bit depth's layout, transparency, interlacing and damaged input.
#include "graphics/loaders/png_decoder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "tests/graphics/loaders/picture_files.h"

namespace kz::loaders {
namespace {

using testing::Bytes;
using testing::PngFile;
namespace msg = png_messages;

// Zero samples behind filter byte 0, so rows * (1 + row_bytes) bytes in all. row_bytes counts
// bytes, not pixels: grey_rows(1, 3) is one 8-bit truecolour pixel, and in a palette file the
// zeros are index 0.
Bytes grey_rows(uint32_t rows, uint32_t row_bytes) { return Bytes(rows * (1 + row_bytes), 0); }

// Entry i is (i, 2i, 3i), so the tests can work out a colour from its index: entry 5 is 05 0A 0F,
// the 0x050A0F expected further down. From entry 86 on, 3i no longer fits a byte and wraps.
Bytes palette_chunk(int entries) {
  Bytes data;
  for (int i = 0; i < entries; ++i) data.insert(data.end(), {uint8_t(i), uint8_t(2 * i), uint8_t(3 * i)});
  return data;
}

// Turns a decode into one string that the tables can compare. On failure it also checks that the
// status is malformed and that no pixels were handed out, so each failing case tests these too.
// The checks are EXPECT because ASSERT cannot be used in a function that returns a value.
std::string decode_message(const Bytes& file) {
  DecodedImage image;
  DecodeResult result = decode_png(file.data(), file.size(), &image);
  if (result.ok()) return "";
  EXPECT_EQ(result.status, DecodeStatus::malformed);
  EXPECT_FALSE(image.pixels);
  return result.message;
}

struct ChunkCase {
  const char* name;
  Bytes file;
  const char* message;  // "" when the file loads
};

TEST(PngChunkRules, EachFaultGivesItsMessage) {
  const Bytes one_row = grey_rows(1, 1);
  Bytes wrong_signature = PngFile().header(1, 1, 8, 0).data(one_row).end().bytes;
  // Byte 0 of the signature is 0x89 and byte 1 the 'P', so only the letter's case is wrong and the
  // rest of the file stays good.
  wrong_signature[1] = 'p';
  Bytes bad_crc = PngFile().header(1, 1, 8, 0).data(one_row).end().bytes;
  // The offset is 8 bytes of signature, 8 of chunk length and type, and 13 of header data: byte
  // 29. Flipping with 0xFF changes the byte whatever the CRC was.
  bad_crc[8 + 8 + 13] ^= 0xFF;  // first byte of the header's CRC
  // Goes through chunk(), as data() would compress the bytes into a good stream. 78 9C is a valid
  // zlib header; the next byte, 0xFF, has both block type bits set, a type deflate reserves, so
  // inflating fails at the first block.
  Bytes bad_stream = PngFile().header(1, 1, 8, 0).chunk("IDAT", {0x78, 0x9C, 0xFF, 0xFF, 0xFF}).end().bytes;
  // The stream inflates to the right two bytes, a filter byte and one sample, which leaves the
  // filter type, one past Paeth's 4, as the only fault.
  Bytes bad_filter = PngFile().header(1, 1, 8, 0).data({5, 0}).end().bytes;
  // Sizes are chosen to break one rule each where they can: 10 bytes is within the limit but not a
  // multiple of 3, while 771 is a multiple of 3 but makes 257 entries. The 4 x 4 file needs 4 * (1
  // + 4) = 20 bytes of rows and its stream holds 2.
  const std::vector<ChunkCase> cases = {
      {"a plain grey file", PngFile().header(1, 1, 8, 0).data(one_row).end().bytes, ""},
      {"only the CRC is wrong", bad_crc, ""},
      {"unknown ancillary chunks are skipped",
       PngFile().header(1, 1, 8, 0).chunk("tEXt", {'a', 0, 'b'}).data(one_row).chunk("zzZz", {1}).end().bytes, ""},
      {"a palette in a truecolour file is ignored",
       PngFile().header(1, 1, 8, 2).chunk("PLTE", palette_chunk(2)).data(grey_rows(1, 3)).end().bytes, ""},
      {"wrong signature", wrong_signature, msg::kBadSignature},
      {"shorter than a signature", Bytes{0x89, 'P', 'N'}, msg::kBadSignature},
      {"header of 12 bytes", PngFile().chunk("IHDR", Bytes(12, 1)).end().bytes, msg::kHeaderError},
      {"two headers", PngFile().header(1, 1, 8, 0).header(1, 1, 8, 0).data(one_row).end().bytes, msg::kHeaderError},
      {"bit depth 3", PngFile().header(1, 1, 3, 0).data(one_row).end().bytes, msg::kHeaderError},
      {"truecolour of 4 bits", PngFile().header(1, 1, 4, 2).data(one_row).end().bytes, msg::kHeaderError},
      {"palette of 16 bits", PngFile().header(1, 1, 16, 3).data(one_row).end().bytes, msg::kHeaderError},
      {"colour type 1", PngFile().header(1, 1, 8, 1).data(one_row).end().bytes, msg::kHeaderError},
      {"interlace method 2", PngFile().header(1, 1, 8, 0, 2).data(one_row).end().bytes, msg::kHeaderError},
      {"zero width", PngFile().header(0, 1, 8, 0).data(one_row).end().bytes, msg::kHeaderError},
      {"grey with alpha", PngFile().header(1, 1, 8, 4).data(grey_rows(1, 2)).end().bytes, msg::kAlpha},
      {"colour type 6", PngFile().header(1, 1, 8, 6).data(grey_rows(1, 4)).end().bytes, msg::kAlpha},
      {"60000 by 60000 pixels", PngFile().header(60000, 60000, 8, 0).data(one_row).end().bytes, msg::kTooBig},
      {"data before the header", PngFile().data(one_row).header(1, 1, 8, 0).end().bytes, msg::kNoHeader},
      {"end without a header", PngFile().end().bytes, msg::kNoHeader},
      {"palette before the header",
       PngFile().chunk("PLTE", palette_chunk(1)).header(1, 1, 8, 3).data(one_row).end().bytes, msg::kPaletteLocation},
      {"palette after the data", PngFile().header(1, 1, 8, 3).data(one_row).chunk("PLTE", palette_chunk(1)).end().bytes,
       msg::kPaletteLocation},
      {"two palettes",
       PngFile()
           .header(1, 1, 8, 3)
           .chunk("PLTE", palette_chunk(1))
           .chunk("PLTE", palette_chunk(1))
           .data(one_row)
           .end()
           .bytes,
       msg::kPaletteLocation},
      {"palette of 769 bytes", PngFile().header(1, 1, 8, 3).chunk("PLTE", Bytes(769, 0)).data(one_row).end().bytes,
       msg::kPaletteLength},
      {"palette of 10 bytes", PngFile().header(1, 1, 8, 3).chunk("PLTE", Bytes(10, 0)).data(one_row).end().bytes,
       msg::kPaletteLength},
      {"palette of 771 bytes (257 entries)",
       PngFile().header(1, 1, 8, 3).chunk("PLTE", Bytes(771, 0)).data(one_row).end().bytes, msg::kPaletteLength},
      {"palette image without a palette", PngFile().header(1, 1, 8, 3).data(one_row).end().bytes, msg::kPaletteMissing},
      {"transparency before the palette",
       PngFile().header(1, 1, 8, 3).chunk("tRNS", {0}).chunk("PLTE", palette_chunk(1)).data(one_row).end().bytes,
       msg::kTransparencyBeforePalette},
      {"data that does not inflate", bad_stream, msg::kCorruptData},
      {"data that ends short of the image", PngFile().header(4, 4, 8, 0).data(one_row).end().bytes, msg::kCorruptData},
      {"data too small to fill a large image", PngFile().header(8000, 8000, 8, 0).data(one_row).end().bytes,
       msg::kCorruptData},
      {"no data at all", PngFile().header(1, 1, 8, 0).end().bytes, msg::kNoImageData},
      {"filter type 5", bad_filter, msg::kBadFilter},
      {"no end chunk", PngFile().header(1, 1, 8, 0).data(one_row).bytes, msg::kTruncated},
  };
  // One side is a std::string, so the texts are compared and not the pointers. EXPECT lets the
  // remaining cases run after one fails.
  for (const ChunkCase& c : cases) EXPECT_EQ(decode_message(c.file), c.message) << c.name;
}

// The file has a header, palette, data and end chunk, so the cuts fall inside and between each of
// these. The last four cuts lose only bytes of the end chunk's CRC and must still fail, although
// its value is not checked.
TEST(PngChunkRules, EveryCutOfAFileFailsCleanly) {
  const Bytes file = PngFile().header(3, 2, 8, 3).chunk("PLTE", palette_chunk(4)).data(grey_rows(2, 3)).end().bytes;
  for (size_t size = 0; size < file.size(); ++size) {
    Bytes cut(file.begin(), file.begin() + static_cast<long>(size));  // an exact-size copy: ASan sees overreads
    EXPECT_NE(decode_message(cut), "") << "cut at " << size;
  }
  // Shows that the file itself is good, so the failures above come from the cuts alone.
  EXPECT_EQ(decode_message(file), "");
}

// Grey 8-bit samples come out as they are, so each case's rows decode to 10 20 30 / 40 50 60.
struct FilterCase {
  const char* name;
  // Three channels make a truecolour file, any other count a grey one. The height is not stored
  // but worked out from the size of filtered.
  uint32_t width, channels;
  Bytes filtered;  // both rows, each with its filter byte
  // Output bytes row after row, without the padding at the end of each row.
  Bytes expected;
};

TEST(PngFilters, EachFilterRestoresTheRows) {
  const Bytes expected = {10, 20, 30, 40, 50, 60};
  // Average, second row: 35 + (0 + 10) / 2 = 40, 20 + (40 + 20) / 2 = 50, 20 + (50 + 30) / 2 = 60.
  // The wrapping case gives 200 + 156 = 356, kept as 100. In the truecolour Paeth case the second
  // pixel's first byte has left 2, above 4 and up-left 1; the estimate 5 is nearest to 4, so a
  // stored 0 restores 4.
  const std::vector<FilterCase> cases = {
      {"none", 3, 1, {0, 10, 20, 30, 0, 40, 50, 60}, expected},
      {"sub", 3, 1, {1, 10, 10, 10, 1, 40, 10, 10}, expected},
      {"up", 3, 1, {2, 10, 20, 30, 2, 30, 30, 30}, expected},
      {"average", 3, 1, {3, 10, 15, 20, 3, 35, 20, 20}, expected},
      {"paeth", 3, 1, {4, 10, 10, 10, 4, 30, 10, 10}, expected},
      {"sub wraps around 256", 2, 1, {1, 200, 156, 0, 1, 2}, {200, 100, 1, 2}},
      {"mixed filters per row", 3, 1, {4, 10, 10, 10, 3, 35, 20, 20}, expected},
      // Truecolour: the neighbour is a whole pixel (3 bytes) back; output is blue, green, red.
      {"sub over whole pixels", 2, 3, {1, 1, 2, 3, 1, 1, 1}, {3, 2, 1, 4, 3, 2}},
      {"paeth over whole pixels",
       2,
       3,
       {0, 1, 2, 3, 4, 5, 6, 4, 1, 1, 1, 0, 0, 0},
       {3, 2, 1, 6, 5, 4, 4, 3, 2, 6, 5, 4}},
  };
  for (const FilterCase& c : cases) {
    // Each row takes one filter byte plus its samples: 8 bytes at width 3 in grey are 8 / 4 = 2
    // rows, 7 bytes at width 2 in truecolour are 7 / 7 = 1.
    const uint32_t height = static_cast<uint32_t>(c.filtered.size() / (1 + c.width * c.channels));
    Bytes file = PngFile().header(c.width, height, 8, c.channels == 3 ? 2 : 0).data(c.filtered).end().bytes;
    DecodedImage image;
    // ASSERT, because the loop below reads the pixels, which a failed decode does not give.
    ASSERT_TRUE(decode_png(file.data(), file.size(), &image).ok()) << c.name;
    Bytes got;
    for (uint32_t y = 0; y < image.height; ++y) {
      const uint8_t* row = image.pixels.get() + y * image.row_bytes;
      got.insert(got.end(), row, row + c.width * c.channels);
    }
    EXPECT_EQ(got, c.expected) << c.name;
  }
}

// The Paeth predictor: a is the byte to the left, b the one above, c the one up-left, and the
// nearest to a + b - c wins. Ties go to a, then b, and the decoder must break them alike. For 50,
// 20, 30 the estimate is 40 with distances 10, 20, 10, so a wins over c and the result is 50. The
// sums are in int because they can leave the range of a byte.
uint8_t paeth_of(int a, int b, int c) {
  int p = a + b - c, pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
  return uint8_t(pa <= pb && pa <= pc ? a : pb <= pc ? b : c);
}

// Grey and truecolour pictures filtered here row by row (Paeth, with a Sub row among them
// where asked) must come back as they were, at widths and heights around where the decoder
// changes how many pixels and rows it takes at once (runs of Paeth rows go together, up to
// sixteen of grey bytes, in steps of eight pixels, each row four pixels behind the one above).
TEST(PngFilters, PaethRowsOfWholePixelsComeBackAtEverySize) {
  struct Case {
    uint8_t colour_type, depth;
    uint32_t width, height;
    int sub_row;  // -1: every row Paeth
  };
  // A Sub row splits a run of Paeth rows: the 70 x 35 case with Sub row 16 has a run of exactly 16
  // rows and then one of 18. Sub row 0 leaves the first Paeth row with a real row above it.
  const std::vector<Case> cases = {
      {2, 8, 1, 2, -1},  {2, 8, 2, 3, -1},  {2, 8, 3, 4, -1},   {2, 8, 5, 5, -1},   {2, 8, 6, 2, -1},
      {2, 8, 7, 7, -1},  {2, 8, 11, 6, -1}, {2, 8, 6, 6, 2},    {2, 8, 7, 5, 3},    {2, 16, 1, 3, -1},
      {2, 16, 4, 4, -1}, {2, 16, 5, 5, 2},  {2, 8, 1, 9, -1},   {2, 8, 2, 8, -1},   {2, 8, 4, 11, 4},
      {2, 8, 9, 13, 8},  {0, 8, 1, 3, -1},  {0, 8, 2, 9, -1},   {0, 8, 7, 8, -1},   {0, 8, 8, 9, -1},
      {0, 8, 9, 10, -1}, {0, 8, 15, 4, -1}, {0, 8, 16, 17, -1}, {0, 8, 17, 9, 4},   {0, 8, 23, 18, 8},
      {0, 8, 24, 7, 0},  {0, 8, 40, 12, 5}, {0, 8, 33, 26, -1}, {0, 16, 9, 5, -1},  {0, 16, 17, 9, 3},
      {0, 8, 3, 17, -1}, {0, 8, 8, 18, -1}, {0, 8, 65, 20, -1}, {0, 8, 70, 35, 16}, {0, 8, 100, 34, 11},
  };
  // A fixed start gives the same samples on every run. It carries over from case to case, so the
  // pictures differ.
  uint32_t seed = 7;
  for (const Case& c : cases) {
    const size_t channels = c.colour_type == 2 ? 3 : 1, sample = c.depth / 8;
    const size_t pixel = channels * sample, row = c.width * pixel;
    Bytes samples(row * c.height);
    for (uint8_t& v : samples) {
      seed = seed * 1103515245 + 12345;
      // The top byte is used because the low bits of such a generator repeat after short periods.
      // When bit 20 is set the value is at least 240.
      v = uint8_t(seed >> 24) | ((seed >> 20) & 1 ? 0xF0 : 0);  // many near 255, to wrap
    }
    Bytes filtered;
    for (uint32_t y = 0; y < c.height; ++y) {
      const bool sub = int(y) == c.sub_row;
      filtered.push_back(sub ? 1 : 4);
      for (size_t i = 0; i < row; ++i) {
        const size_t at = y * row + i;
        // Neighbours come from the unfiltered samples, since the decoder predicts from bytes it
        // has already restored. Left means one whole pixel back, 6 bytes for 16-bit truecolour, so
        // high bytes are predicted from high bytes. Neighbours outside the picture count as 0.
        const int a = i >= pixel ? samples[at - pixel] : 0, b = y ? samples[at - row] : 0,
                  up_left = y && i >= pixel ? samples[at - row - pixel] : 0;
        // The difference is kept modulo 256: sample 3 with prediction 250 stores 9, and 250 + 9 =
        // 259 comes back as 3.
        filtered.push_back(uint8_t(samples[at] - (sub ? a : paeth_of(a, b, up_left))));
      }
    }
    Bytes file = PngFile().header(c.width, c.height, c.depth, c.colour_type).data(filtered).end().bytes;
    DecodedImage image;
    const std::string name = (c.colour_type == 2 ? "truecolour " : "grey ") + std::to_string(c.depth) + "-bit " +
                             std::to_string(c.width) + "x" + std::to_string(c.height);
    ASSERT_TRUE(decode_png(file.data(), file.size(), &image).ok()) << name;
    Bytes got, want;
    for (uint32_t y = 0; y < c.height; ++y) {
      const uint8_t* out = image.pixels.get() + y * image.row_bytes;
      // The output has one byte per sample even for 16-bit files, so its row length uses channels
      // and not pixel.
      got.insert(got.end(), out, out + c.width * channels);
      for (uint32_t x = 0; x < c.width; ++x) {
        const uint8_t* in = &samples[y * row + x * pixel];
        if (channels == 3) {
          // PNG stores the high byte of a 16-bit sample first, so stepping by sample lands on high
          // bytes: offsets 4, 2, 0 at 16 bits and 2, 1, 0 at 8.
          want.insert(want.end(), {in[2 * sample], in[sample], in[0]});  // blue, green, red; high bytes
        } else {
          want.push_back(in[0]);  // the high byte
        }
      }
      // Five truecolour pixels fill 15 bytes of a 16-byte row, for example, and the byte left over
      // must be zero, not a remnant of decoding several pixels at once.
      for (uint32_t pad = c.width * channels; pad < image.row_bytes; ++pad) {
        EXPECT_EQ(out[pad], 0) << name << " padding";
      }
    }
    EXPECT_EQ(got, want) << name;
  }
}

// One row of each bit depth and colour type, and where its pixels land.
struct DepthCase {
  const char* name;
  uint8_t depth, colour_type;
  uint32_t width;
  Bytes samples;  // the row without its filter byte
  // Bits per output pixel: 8 for grey and palette images whatever the file's depth, 24 for
  // truecolour.
  uint8_t out_depth;
  // The pixel bytes rounded up to a multiple of four: nine 8-bit pixels take 12, three truecolour
  // pixels take 9 and so also 12.
  uint32_t row_bytes;
  Bytes pixels;  // the first bytes of the output row
};

TEST(PngDepths, EachDepthLaysOutItsPixels) {
  // Small samples are packed from the high bits down. 0xB0 starts 1011, giving 255 0 255 255; 0x1B
  // is 00 01 10 11, scaled by 85 to 0 85 170 255; in 0x0F 0x70 the third 4-bit sample is 7, and 7
  // * 17 = 119. Palette indices are unpacked but not scaled: 0xE4 gives 3 2 1 and its last two
  // bits are unused.
  const std::vector<DepthCase> cases = {
      {"grey 1-bit becomes black and white levels", 1, 0, 4, {0xB0}, 8, 4, {255, 0, 255, 255}},
      {"grey 2-bit", 2, 0, 4, {0x1B}, 8, 4, {0, 85, 170, 255}},
      {"grey 4-bit", 4, 0, 3, {0x0F, 0x70}, 8, 4, {0, 255, 119}},
      {"grey 8-bit", 8, 0, 2, {7, 250}, 8, 4, {7, 250}},
      {"grey 16-bit keeps the high byte", 16, 0, 2, {0x12, 0x34, 0xAB, 0xCD}, 8, 4, {0x12, 0xAB}},
      {"palette 1-bit gives indices", 1, 3, 9, {0x81, 0x80}, 8, 12, {1, 0, 0, 0, 0, 0, 0, 1, 1}},
      {"palette 2-bit", 2, 3, 3, {0xE4}, 8, 4, {3, 2, 1}},
      {"palette 4-bit", 4, 3, 2, {0x5A}, 8, 4, {5, 10}},
      {"palette 8-bit", 8, 3, 5, {0, 1, 2, 3, 4}, 8, 8, {0, 1, 2, 3, 4}},
      {"truecolour 8-bit in blue, green, red order",
       8,
       2,
       3,
       {1, 2, 3, 4, 5, 6, 7, 8, 9},
       24,
       12,
       {3, 2, 1, 6, 5, 4, 9, 8, 7}},
      {"truecolour 16-bit keeps the high bytes", 16, 2, 1, {1, 0xFF, 2, 0xFF, 3, 0xFF}, 24, 4, {3, 2, 1}},
  };
  for (const DepthCase& c : cases) {
    Bytes raw = {0};
    raw.insert(raw.end(), c.samples.begin(), c.samples.end());
    PngFile file;
    file.header(c.width, 1, c.depth, c.colour_type);
    // Sixteen entries cover the highest index used above, 10, and leave entry 16 as the first one
    // the file does not set.
    if (c.colour_type == 3) file.chunk("PLTE", palette_chunk(16));
    file.data(raw).end();
    DecodedImage image;
    DecodeResult result = decode_png(file.bytes.data(), file.bytes.size(), &image);
    ASSERT_TRUE(result.ok()) << c.name << ": " << result.message;
    EXPECT_EQ(image.depth, c.out_depth) << c.name;
    EXPECT_EQ(image.row_bytes, c.row_bytes) << c.name;
    EXPECT_EQ(Bytes(image.pixels.get(), image.pixels.get() + c.pixels.size()), c.pixels) << c.name;
    if (c.colour_type == 3) {
      ASSERT_TRUE(image.palette);
      EXPECT_EQ(image.palette[5], 0x050A0Fu) << c.name;
      EXPECT_EQ(image.palette[16], 0u) << "entries beyond the file's stay black: " << c.name;
    } else if (c.colour_type == 0) {
      ASSERT_TRUE(image.palette);
      // Grey images carry a palette too, in which level i is i in each of red, green and blue.
      // Pixels are already scaled to 0-255, so they index it directly.
      EXPECT_EQ(image.palette[170], 0xAAAAAAu) << c.name;
    } else {
      // Blue is stored first, which makes red the highest byte of a pixel read as a little-endian
      // 24-bit number.
      EXPECT_EQ(image.red_mask, 0xFF0000u);
      EXPECT_FALSE(image.palette);
    }
  }
}

struct TransparencyCase {
  const char* name;
  Bytes file;
  bool transparent;
  // As 0xRRGGBB, whatever the file's colour type. Compared only when transparent is true.
  uint32_t rgb;
};

TEST(PngTransparency, TheFileNamesTheColourNotDrawn) {
  // The alphas may be fewer than the palette's 8 entries. The chunk sits after the palette and
  // before the data, the order the decoder asks for.
  auto palette_file = [](const Bytes& alphas) {
    return PngFile().header(1, 1, 8, 3).chunk("PLTE", palette_chunk(8)).chunk("tRNS", alphas).data({0, 0}).end().bytes;
  };
  auto grey_file = [](uint8_t depth, const Bytes& sample) {
    // The row is a filter byte plus one pixel, which takes two bytes at 16 bits and one byte at 8
    // bits or fewer.
    return PngFile().header(1, 1, depth, 0).chunk("tRNS", sample).data(Bytes(depth == 16 ? 3 : 2, 0)).end().bytes;
  };
  // Outside palette files a tRNS sample is two bytes, high byte first, at every depth, so the
  // 8-bit 0x40 is written 00 40 and the 2-bit sample 2 becomes 2 * 85 = 0xAA. In the first case
  // entries 5 and 6 both have alpha 0 and the earlier one is reported; alpha 128 does not count.
  // Truecolour needs six bytes, so a chunk of two names no colour.
  const std::vector<TransparencyCase> cases = {
      {"entry 5 of the palette has alpha 0", palette_file({255, 255, 128, 255, 255, 0, 0}), true, 0x050A0F},
      {"no entry has alpha 0", palette_file({255, 1, 128}), false, 0},
      {"grey 8-bit sample", grey_file(8, {0x00, 0x40}), true, 0x404040},
      {"grey 16-bit sample keeps its high byte", grey_file(16, {0x80, 0x01}), true, 0x808080},
      {"grey 2-bit sample as its grey level", grey_file(2, {0x00, 0x02}), true, 0xAAAAAA},
      {"truecolour 8-bit samples",
       PngFile().header(1, 1, 8, 2).chunk("tRNS", {0, 0x11, 0, 0x22, 0, 0x33}).data(Bytes(4, 0)).end().bytes, true,
       0x112233},
      {"truecolour 16-bit samples",
       PngFile().header(1, 1, 16, 2).chunk("tRNS", {0x11, 9, 0x22, 9, 0x33, 9}).data(Bytes(7, 0)).end().bytes, true,
       0x112233},
      {"a short transparency chunk is ignored",
       PngFile().header(1, 1, 8, 2).chunk("tRNS", {0, 1}).data(Bytes(4, 0)).end().bytes, false, 0},
  };
  for (const TransparencyCase& c : cases) {
    DecodedImage image;
    ASSERT_TRUE(decode_png(c.file.data(), c.file.size(), &image).ok()) << c.name;
    EXPECT_EQ(image.transparent, c.transparent) << c.name;
    if (c.transparent) EXPECT_EQ(image.transparent_rgb, c.rgb) << c.name;
  }
}

// The seven passes of a 5 x 5 grey image, split pixel by pixel.
TEST(PngInterlace, PassesLandOnTheirPixels) {
  // Five is the smallest square in which no pass is empty: the second pass starts at column 4 and
  // the third at row 4. The passes hold 1, 1, 2, 2, 3, 6 and 10 pixels, 25 together.
  const uint32_t size = 5;
  Bytes picture(size * size);
  // The values run from 1 to 24 * 7 + 1 = 169 without wrapping, so they are all different and none
  // is 0: a pixel that is misplaced or never written shows up.
  for (uint32_t i = 0; i < picture.size(); ++i) picture[i] = static_cast<uint8_t>(i * 7 + 1);
  const Bytes raw = testing::interlaced_rows(size, size, 1, picture);
  Bytes file = PngFile().header(size, size, 8, 0, 1).data(raw).end().bytes;
  DecodedImage image;
  DecodeResult result = decode_png(file.data(), file.size(), &image);
  ASSERT_TRUE(result.ok()) << result.message;
  for (uint32_t y = 0; y < size; ++y) {
    // Compares size bytes of each row and steps by row_bytes, as the output rows are padded and
    // those of picture are not.
    EXPECT_EQ(Bytes(image.pixels.get() + y * image.row_bytes, image.pixels.get() + y * image.row_bytes + size),
              Bytes(picture.begin() + y * size, picture.begin() + (y + 1) * size))
        << "row " << y;
  }
}

}  // namespace
}  // namespace kz::loaders
