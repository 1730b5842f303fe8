// The decoders writing into a store of the caller's, as they write into an image's own
// pixel store: the store is asked for once, with the layout and palette of the plain
// result; every byte the decoder does not ask to be cleared is written whatever the
// store held before; the transparent colour is named only once the image is whole; and
// a store that cannot be had, or a file damaged after the store was given, fails.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "graphics/loaders/bmp_decoder.h"
#include "graphics/loaders/png_decoder.h"
#include "graphics/loaders/rgx_decoder.h"
#include "tests/graphics/loaders/picture_files.h"

namespace kz::loaders {
namespace {

using testing::Bytes;
using testing::PngFile;

// Keeps what it is given; its store starts as `before` (what an earlier image left) unless
// the decoder asks for zeros.
class RecordingSink final : public ImageSink {
 public:
  explicit RecordingSink(uint8_t before, bool refuse = false) : before_(before), refuse_(refuse) {}

  uint8_t* rows(const ImageLayout& layout, std::unique_ptr<uint32_t[]> palette, Fill fill) override {
    ++asks;
    this->layout = layout;
    this->palette = std::move(palette);
    if (refuse_) return nullptr;
    store.assign(size_t(layout.row_bytes) * layout.height, fill == Fill::zeros ? 0 : before_);
    return store.data();
  }
  void transparent(uint32_t rgb) override {
    ++transparent_calls;
    transparent_rgb = rgb;
  }

  int asks = 0, transparent_calls = 0;
  ImageLayout layout;
  std::unique_ptr<uint32_t[]> palette;
  Bytes store;
  uint32_t transparent_rgb = 0;

 private:
  const uint8_t before_;
  const bool refuse_;
};

void put_le(Bytes& b, size_t at, uint32_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) b[at + i] = uint8_t(v >> (8 * i));
}

// A bitmap with a 40-byte header, 16 grey colours for indexed depths, then the pixel bytes.
Bytes bmp(int32_t width, int32_t height, uint16_t bits, uint32_t compression, const Bytes& pixels) {
  Bytes b(54, 0);
  b[0] = 'B', b[1] = 'M';
  put_le(b, 14, 40, 4);
  put_le(b, 18, uint32_t(width), 4);
  put_le(b, 22, uint32_t(height), 4);
  put_le(b, 26, 1, 2);
  put_le(b, 28, bits, 2);
  put_le(b, 30, compression, 4);
  if (bits <= 8) {
    put_le(b, 46, 16, 4);
    for (uint32_t i = 0; i < 16; ++i) b.insert(b.end(), {uint8_t(i * 16), uint8_t(i * 16), uint8_t(i * 16), 0});
  }
  put_le(b, 10, uint32_t(b.size()), 4);
  b.insert(b.end(), pixels.begin(), pixels.end());
  return b;
}

// A 2-bit RGX file whose coded lines are line_bytes long.
Bytes rgx(uint32_t width, uint32_t height, uint32_t line_bytes, const Bytes& coded) {
  Bytes b(128, 0);
  b[0] = 10, b[3] = 2;
  put_le(b, 8, width - 1, 2);
  put_le(b, 10, height - 1, 2);
  put_le(b, 66, line_bytes, 2);
  b.insert(b.end(), coded.begin(), coded.end());
  return b;
}

struct Case {
  const char* name;
  Decoder decode;
  Bytes file;
};

Bytes transparent_palette_png() {
  return PngFile()
      .header(3, 2, 8, 3)
      .chunk("PLTE", {1, 2, 3, 4, 5, 6, 7, 8, 9})
      .chunk("tRNS", {255, 0})
      .data({0, 0, 1, 2, 0, 2, 1, 0})
      .end()
      .bytes;
}
Bytes truecolour_bmp() { return bmp(3, 1, 24, 0, {1, 2, 3, 4, 5, 6, 7, 8, 9, 0, 0, 0}); }
Bytes short_lines_rgx() { return rgx(4, 2, 1, {0x1B, 0xC1, 0xE4}); }

std::vector<Case> good_files() {
  const Bytes picture = {255, 0, 0, 0, 255, 0, 0, 0, 255, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0, 0, 0, 1, 1, 1, 2, 2, 2};
  return {
      {"palette PNG with transparency, rows padded", decode_png, transparent_palette_png()},
      {"2-bit grey PNG", decode_png, PngFile().header(5, 1, 2, 0).data({0, 0x1B, 0x40}).end().bytes},
      {"interlaced truecolour PNG with transparency", decode_png,
       PngFile()
           .header(3, 3, 8, 2, 1)
           .chunk("tRNS", {0, 9, 0, 8, 0, 7})
           .data(testing::interlaced_rows(3, 3, 3, picture))
           .end()
           .bytes},
      {"16-bit truecolour PNG", decode_png,
       PngFile().header(1, 2, 16, 2).data({0, 1, 2, 3, 4, 5, 6, 0, 7, 8, 9, 10, 11, 12}).end().bytes},
      {"run-length BMP with a move over pixels", decode_bmp, bmp(3, 2, 8, 1, {0, 2, 1, 1, 1, 7, 0, 1})},
      {"24-bit BMP", decode_bmp, truecolour_bmp()},
      {"RGX with lines shorter than rows", decode_rgx, short_lines_rgx()},
  };
}

TEST(ImageSink, DecodersWriteTheirPlainResultIntoAStoreGivenThem) {
  for (const Case& c : good_files()) {
    DecodedImage plain;
    ASSERT_TRUE(decode_to_buffers(c.decode, c.file.data(), c.file.size(), &plain).ok()) << c.name;
    // Two stores that held different bytes before: whatever the decoder leaves alone shows.
    for (uint8_t before : {uint8_t{0x00}, uint8_t{0xA5}}) {
      const std::string label = std::string(c.name) + ", store held " + std::to_string(before);
      RecordingSink sink(before);
      ASSERT_TRUE(c.decode(c.file.data(), c.file.size(), &sink).ok()) << label;
      EXPECT_EQ(sink.asks, 1) << label;
      const ImageLayout& got = sink.layout;
      EXPECT_EQ(got.width, plain.width) << label;
      EXPECT_EQ(got.height, plain.height) << label;
      EXPECT_EQ(got.row_bytes, plain.row_bytes) << label;
      EXPECT_EQ(got.depth, plain.depth) << label;
      EXPECT_EQ(got.red_mask, plain.red_mask) << label;
      EXPECT_EQ(got.green_mask, plain.green_mask) << label;
      EXPECT_EQ(got.blue_mask, plain.blue_mask) << label;
      ASSERT_EQ(bool(sink.palette), bool(plain.palette)) << label;
      if (plain.palette) EXPECT_TRUE(std::equal(plain.palette.get(), plain.palette.get() + 256, sink.palette.get()));
      EXPECT_EQ(sink.store, Bytes(plain.pixels.get(), plain.pixels.get() + size_t(plain.row_bytes) * plain.height))
          << label;
      EXPECT_EQ(sink.transparent_calls, plain.transparent ? 1 : 0) << label;
      EXPECT_EQ(sink.transparent_rgb, plain.transparent_rgb) << label;
    }
  }
}

struct Failure {
  const char* name;
  Decoder decode;
  Bytes file;
  bool refuse;  // the store cannot be had
  DecodeStatus status;
  const char* message;
};

TEST(ImageSink, AFailureAfterTheStoreWasAskedForNamesNoTransparentColour) {
  const Bytes transparent_rows_cut =
      PngFile().header(2, 4, 8, 2).chunk("tRNS", {0, 1, 0, 2, 0, 3}).data(Bytes(7, 0)).end().bytes;
  const Bytes transparent_bad_filter = PngFile().header(1, 1, 8, 0).chunk("tRNS", {0, 0}).data({9, 0}).end().bytes;
  const std::vector<Failure> cases = {
      {"PNG without a store", decode_png, transparent_palette_png(), true, DecodeStatus::malformed,
       png_messages::kTooBig},
      {"BMP without a store", decode_bmp, truecolour_bmp(), true, DecodeStatus::out_of_memory,
       "Out of memory (image too big)"},
      {"RGX without a store", decode_rgx, short_lines_rgx(), true, DecodeStatus::out_of_memory,
       "Out of memory (image too big)"},
      {"PNG whose data ends after its first row", decode_png, transparent_rows_cut, false, DecodeStatus::malformed,
       png_messages::kCorruptData},
      {"PNG with a bad filter type", decode_png, transparent_bad_filter, false, DecodeStatus::malformed,
       png_messages::kBadFilter},
      {"run-length BMP with an index beyond its colours", decode_bmp, bmp(2, 1, 8, 1, {2, 40, 0, 1}), false,
       DecodeStatus::malformed, "Invalid or damaged BMP file"},
  };
  for (const Failure& c : cases) {
    RecordingSink sink(0xA5, c.refuse);
    const DecodeResult result = c.decode(c.file.data(), c.file.size(), &sink);
    EXPECT_EQ(result.status, c.status) << c.name;
    EXPECT_STREQ(result.message, c.message) << c.name;
    EXPECT_EQ(sink.asks, 1) << c.name;
    EXPECT_EQ(sink.transparent_calls, 0) << c.name;
    if (c.refuse) continue;
    // A damaged file leaves the plain result as it was, whatever the decoder had made.
    DecodedImage plain;
    plain.width = 99;
    EXPECT_FALSE(decode_to_buffers(c.decode, c.file.data(), c.file.size(), &plain).ok()) << c.name;
    EXPECT_TRUE(!plain.pixels && !plain.palette && plain.width == 99) << c.name;
  }
}

}  // namespace
}  // namespace kz::loaders
