// The PNG decoder against the PNG conformance suite: every file gives what libpng reads
// from it, laid out as the decoder lays out its images, or is refused by both; every alpha
// image is refused, every damaged file fails with its message, and interlaced files match
// their non-interlaced twins. The comparison with libpng is left out where it is not found.
#include <gtest/gtest.h>

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#if KZ_HAVE_LIBPNG
#include <png.h>
#endif

#include "graphics/loaders/png_decoder.h"
#include "tests/graphics/loaders/picture_files.h"

namespace kz::loaders {
namespace {

using testing::Bytes;
namespace fs = std::filesystem;
namespace msg = png_messages;

#if KZ_HAVE_LIBPNG
struct MemoryInput {
  const Bytes* bytes;
  size_t at;
};

void read_memory(png_structp png, png_bytep out, png_size_t length) {
  auto* in = static_cast<MemoryInput*>(png_get_io_ptr(png));
  if (in->at + length > in->bytes->size()) png_error(png, "past the end");
  std::memcpy(out, in->bytes->data() + in->at, length);
  in->at += length;
}

// A file as libpng reads it, laid out the way the decoder's images are documented:
// grey levels scaled to 0-255 with a grey palette, palette indices with the file's
// palette, truecolour as blue, green, red; 16-bit samples by their high byte.
struct Reference {
  std::string error;  // what libpng refused the file for; empty when it read it
  uint8_t colour_type = 0;
  uint32_t width = 0, height = 0;
  uint8_t depth = 0;
  uint32_t red_mask = 0, green_mask = 0, blue_mask = 0;
  Bytes pixels;  // rows without padding
  std::vector<uint32_t> palette;
  bool transparent = false;
  uint32_t transparent_rgb = 0;
  // libpng's state, here so that nothing the jump back skips needs cleaning up.
  png_structp png = nullptr;
  png_infop info = nullptr;
  MemoryInput input{nullptr, 0};
  std::vector<png_bytep> rows;
};

[[noreturn]] void libpng_error(png_structp png, png_const_charp message) {
  static_cast<Reference*>(png_get_error_ptr(png))->error = message;
  png_longjmp(png, 1);
}
void libpng_warning(png_structp, png_const_charp) {}

// A tRNS sample at the image's bit depth, as one 8-bit level: 16-bit samples by their high
// byte, smaller ones from their low bits scaled to 0-255 like the pixels.
uint32_t transparent_level(uint32_t sample, int bit_depth) {
  if (bit_depth == 16) return sample >> 8;
  const uint32_t top = (1u << bit_depth) - 1;
  return (sample & top) * 255 / top;
}

void read_transparency(Reference* ref, int bit_depth) {
  png_bytep alpha = nullptr;
  int count = 0;
  png_color_16p colour = nullptr;
  if (!png_get_tRNS(ref->png, ref->info, &alpha, &count, &colour)) return;
  if (ref->colour_type == PNG_COLOR_TYPE_PALETTE) {
    // The colour of the first entry that is wholly transparent; partial alpha does not count.
    for (int i = 0; i < count; ++i) {
      if (alpha[i] == 0) {
        ref->transparent = true;
        ref->transparent_rgb = ref->palette[i];
        return;
      }
    }
  } else if (ref->colour_type == PNG_COLOR_TYPE_GRAY) {
    ref->transparent = true;
    ref->transparent_rgb = transparent_level(colour->gray, bit_depth) * 0x010101u;
  } else {
    ref->transparent = true;
    ref->transparent_rgb = transparent_level(colour->red, bit_depth) << 16 |
                           transparent_level(colour->green, bit_depth) << 8 |
                           transparent_level(colour->blue, bit_depth);
  }
}

// Fills ref, or leaves its error; alpha images are read only as far as their header.
void read_with_libpng(Reference* ref) {
  if (setjmp(png_jmpbuf(ref->png))) return;
  png_set_read_fn(ref->png, &ref->input, read_memory);
  // The decoder does not read CRCs, so libpng is told to pass over them too.
  png_set_crc_action(ref->png, PNG_CRC_QUIET_USE, PNG_CRC_QUIET_USE);
  png_read_info(ref->png, ref->info);
  ref->colour_type = png_get_color_type(ref->png, ref->info);
  const int bit_depth = png_get_bit_depth(ref->png, ref->info);
  if (ref->colour_type & PNG_COLOR_MASK_ALPHA) return;
  ref->width = png_get_image_width(ref->png, ref->info);
  ref->height = png_get_image_height(ref->png, ref->info);
  const bool truecolour = ref->colour_type == PNG_COLOR_TYPE_RGB;
  ref->depth = truecolour ? 24 : 8;
  if (truecolour) ref->red_mask = 0xFF0000, ref->green_mask = 0x00FF00, ref->blue_mask = 0x0000FF;
  if (ref->colour_type == PNG_COLOR_TYPE_PALETTE) {
    png_colorp entries = nullptr;
    int count = 0;
    ref->palette.assign(256, 0);
    if (png_get_PLTE(ref->png, ref->info, &entries, &count)) {
      for (int i = 0; i < count; ++i) {
        ref->palette[i] = uint32_t(entries[i].red) << 16 | uint32_t(entries[i].green) << 8 | entries[i].blue;
      }
    }
  } else if (ref->colour_type == PNG_COLOR_TYPE_GRAY) {
    for (uint32_t i = 0; i < 256; ++i) ref->palette.push_back(i * 0x010101u);
  }
  read_transparency(ref, bit_depth);  // before the transformations below rewrite it

  png_set_packing(ref->png);  // small palette indices one to a byte
  if (ref->colour_type == PNG_COLOR_TYPE_GRAY) png_set_expand_gray_1_2_4_to_8(ref->png);
  png_set_strip_16(ref->png);  // the high byte
  png_set_bgr(ref->png);
  png_set_interlace_handling(ref->png);
  png_read_update_info(ref->png, ref->info);
  const size_t row_length = size_t(ref->width) * ref->depth / 8;
  if (png_get_rowbytes(ref->png, ref->info) != row_length) png_error(ref->png, "rows of an unexpected length");
  ref->pixels.assign(row_length * ref->height, 0);
  for (uint32_t y = 0; y < ref->height; ++y) ref->rows.push_back(ref->pixels.data() + y * row_length);
  png_read_image(ref->png, ref->rows.data());
  png_read_end(ref->png, nullptr);  // through IEND, as the decoder reads
}

Reference libpng_reference(const Bytes& file) {
  Reference ref;
  ref.input = {&file, 0};
  ref.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &ref, libpng_error, libpng_warning);
  ref.info = ref.png ? png_create_info_struct(ref.png) : nullptr;
  if (ref.info) {
    read_with_libpng(&ref);
  } else {
    ref.error = "libpng could not be set up";
  }
  png_destroy_read_struct(&ref.png, &ref.info, nullptr);
  return ref;
}

std::string hex(uint32_t value) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%06X", value);
  return text;
}

// The first way the decoded image is not libpng's reading; empty when it is the same.
std::string difference(const DecodedImage& image, const Reference& ref) {
  auto field = [](const char* name, uint64_t got, uint64_t want) {
    return std::string(name) + " " + std::to_string(got) + ", libpng's " + std::to_string(want);
  };
  if (image.width != ref.width || image.height != ref.height) {
    return field("width", image.width, ref.width) + "; " + field("height", image.height, ref.height);
  }
  if (image.depth != ref.depth) return field("depth", image.depth, ref.depth);
  if (image.red_mask != ref.red_mask || image.green_mask != ref.green_mask || image.blue_mask != ref.blue_mask) {
    return "masks " + hex(image.red_mask) + "/" + hex(image.green_mask) + "/" + hex(image.blue_mask) + ", libpng's " +
           hex(ref.red_mask) + "/" + hex(ref.green_mask) + "/" + hex(ref.blue_mask);
  }
  const size_t row_length = size_t(ref.width) * ref.depth / 8;
  const size_t padded = (row_length + 3) & ~size_t(3);
  if (image.row_bytes != padded) return field("row_bytes", image.row_bytes, padded);
  if (!image.palette != ref.palette.empty()) return ref.palette.empty() ? "a palette it should not have" : "no palette";
  for (size_t i = 0; i < ref.palette.size(); ++i) {
    if (image.palette[i] != ref.palette[i]) {
      return "palette entry " + std::to_string(i) + " " + hex(image.palette[i]) + ", libpng's " + hex(ref.palette[i]);
    }
  }
  if (image.transparent != ref.transparent || (ref.transparent && image.transparent_rgb != ref.transparent_rgb)) {
    return "transparent " + (image.transparent ? hex(image.transparent_rgb) : std::string("none")) + ", libpng's " +
           (ref.transparent ? hex(ref.transparent_rgb) : std::string("none"));
  }
  for (uint32_t y = 0; y < ref.height; ++y) {
    const uint8_t* got = image.pixels.get() + size_t(y) * image.row_bytes;
    const uint8_t* want = ref.pixels.data() + y * row_length;
    for (size_t i = 0; i < row_length; ++i) {
      if (got[i] != want[i]) {
        return "byte " + std::to_string(i) + " of row " + std::to_string(y) + " " + std::to_string(got[i]) +
               ", libpng's " + std::to_string(want[i]);
      }
    }
    for (size_t i = row_length; i < image.row_bytes; ++i) {
      if (got[i] != 0) return "padding of row " + std::to_string(y) + " not cleared";
    }
  }
  return "";
}
#endif  // KZ_HAVE_LIBPNG

Bytes decoded_rgb(const DecodedImage& image) {
  Bytes rgb;
  for (uint32_t y = 0; y < image.height; ++y) {
    const uint8_t* row = image.pixels.get() + size_t(y) * image.row_bytes;
    for (uint32_t x = 0; x < image.width; ++x) {
      if (image.depth == 8) {
        uint32_t colour = image.palette[row[x]];
        rgb.insert(rgb.end(), {uint8_t(colour >> 16), uint8_t(colour >> 8), uint8_t(colour)});
      } else {
        rgb.insert(rgb.end(), {row[3 * x + 2], row[3 * x + 1], row[3 * x]});
      }
    }
  }
  return rgb;
}

std::vector<fs::path> suite_files() {
  std::vector<fs::path> files;
  fs::path folder = testing::shared_testdata("pngsuite");
  if (folder.empty()) return files;
  for (const auto& entry : fs::directory_iterator(folder)) {
    if (entry.path().extension() == ".png") files.push_back(entry.path());
  }
  std::sort(files.begin(), files.end());
  return files;
}

class PngSuite : public ::testing::Test {
 protected:
  void SetUp() override {
    files_ = suite_files();
    if (files_.empty()) GTEST_SKIP() << "../shared/testdata/pngsuite is absent: the PNG suite is not checked";
  }
  std::vector<fs::path> files_;
};

#if KZ_HAVE_LIBPNG
// Every file, the damaged ones too: what the decoder reads is what libpng reads, in the
// decoder's layout; what libpng refuses the decoder refuses; alpha images are refused.
TEST_F(PngSuite, EveryFileDecodesAsLibpngReadsIt) {
  for (const fs::path& path : files_) {
    const std::string name = path.filename().string();
    Bytes file = testing::read_file(path);
    DecodedImage image;
    DecodeResult result = decode_png(file.data(), file.size(), &image);
    Reference ref = libpng_reference(file);
    if (!ref.error.empty()) {
      EXPECT_FALSE(result.ok()) << name << ": libpng refuses it (" << ref.error << "), the decoder reads it";
    } else if (ref.colour_type & PNG_COLOR_MASK_ALPHA) {
      EXPECT_STREQ(result.message, msg::kAlpha) << name;
    } else if (!result.ok()) {
      ADD_FAILURE() << name << ": libpng reads it, the decoder refuses it: " << result.message;
    } else {
      EXPECT_EQ(difference(image, ref), "") << name;
    }
  }
}
#else
TEST_F(PngSuite, EveryFileDecodesAsLibpngReadsIt) {
  GTEST_SKIP() << "libpng was not found when this test was built: the PNG suite is not compared with it";
}
#endif  // KZ_HAVE_LIBPNG

TEST_F(PngSuite, DamagedFilesGiveTheirMessages) {
  // The suite's damaged files; those whose only fault is a CRC load, since CRCs are not read.
  const std::map<std::string, const char*> expected = {
      {"xc1n0g08.png", msg::kHeaderError},
      {"xc9n2c08.png", msg::kHeaderError},
      {"xcrn0g04.png", msg::kBadSignature},
      {"xcsn0g01.png", ""},
      {"xd0n2c08.png", msg::kHeaderError},
      {"xd3n2c08.png", msg::kHeaderError},
      {"xd9n2c08.png", msg::kHeaderError},
      {"xdtn0g01.png", msg::kNoImageData},
      {"xhdn0g08.png", ""},
      {"xlfn0g04.png", msg::kBadSignature},
      {"xs1n0g01.png", msg::kBadSignature},
      {"xs2n0g01.png", msg::kBadSignature},
      {"xs4n0g01.png", msg::kBadSignature},
      {"xs7n0g01.png", msg::kBadSignature},
  };
  int seen = 0;
  for (const fs::path& path : files_) {
    const std::string name = path.filename().string();
    if (name[0] != 'x') continue;
    ++seen;
    auto found = expected.find(name);
    ASSERT_NE(found, expected.end()) << name << " is a damaged file this test does not know";
    Bytes file = testing::read_file(path);
    DecodedImage image;
    DecodeResult result = decode_png(file.data(), file.size(), &image);
    EXPECT_STREQ(result.ok() ? "" : result.message, found->second) << name;
  }
  EXPECT_EQ(seen, static_cast<int>(expected.size())) << "damaged files missing from the suite folder";
}

TEST_F(PngSuite, InterlacedFilesMatchTheirTwins) {
  int pairs = 0;
  for (const fs::path& path : files_) {
    std::string name = path.filename().string();
    // basi0g01 and basn0g01, s05i3p02 and s05n3p02, ...
    size_t mark = name.size() > 4 && name[0] != 'x' && name[3] == 'i' ? 3 : std::string::npos;
    if (mark == std::string::npos) continue;
    std::string twin = name;
    twin[mark] = 'n';
    fs::path twin_path = path.parent_path() / twin;
    if (!fs::exists(twin_path)) continue;
    Bytes a = testing::read_file(path), b = testing::read_file(twin_path);
    DecodedImage interlaced, plain;
    DecodeResult ra = decode_png(a.data(), a.size(), &interlaced);
    DecodeResult rb = decode_png(b.data(), b.size(), &plain);
    EXPECT_STREQ(ra.message, rb.message) << name;
    if (!ra.ok() || !rb.ok()) continue;
    ++pairs;
    EXPECT_TRUE(decoded_rgb(interlaced) == decoded_rgb(plain)) << name << " differs from " << twin;
  }
  EXPECT_GT(pairs, 0) << "no interlaced pairs found";
}

}  // namespace
}  // namespace kz::loaders
