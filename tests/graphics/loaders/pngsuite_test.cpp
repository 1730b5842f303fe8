// The PNG decoder against the PNG conformance suite: every image without alpha gives the
// pixels that libpng gives, every alpha image is refused, every damaged file fails with
// its message, and interlaced files match their non-interlaced twins.
#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <csetjmp>
#include <cstring>
#include <map>

#include "graphics/loaders/png_decoder.h"
#include "tests/graphics/loaders/picture_files.h"

namespace kz::loaders {
namespace {

using testing::Bytes;
namespace fs = std::filesystem;
namespace msg = png_messages;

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

// libpng's reading as 8-bit red, green, blue: high bytes of 16-bit samples, small grey
// samples scaled, palettes looked up; transparency left out, as the decoder does.
bool reference_rgb(const Bytes& file, uint32_t* width, uint32_t* height, Bytes* rgb) {
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  MemoryInput input{&file, 0};
  std::vector<png_bytep> rows;
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    return false;
  }
  png_set_read_fn(png, &input, read_memory);
  png_read_info(png, info);
  png_set_strip_16(png);
  png_set_packing(png);
  png_set_palette_to_rgb(png);
  png_set_expand_gray_1_2_4_to_8(png);
  png_set_gray_to_rgb(png);
  png_set_strip_alpha(png);  // the palette expansion turns tRNS into alpha
  png_set_interlace_handling(png);
  png_read_update_info(png, info);
  *width = png_get_image_width(png, info);
  *height = png_get_image_height(png, info);
  if (png_get_rowbytes(png, info) != *width * 3) png_error(png, "not 3 bytes a pixel");
  rgb->assign(size_t(*width) * *height * 3, 0);
  for (uint32_t y = 0; y < *height; ++y) rows.push_back(rgb->data() + size_t(y) * *width * 3);
  png_read_image(png, rows.data());
  png_destroy_read_struct(&png, &info, nullptr);
  return true;
}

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

TEST_F(PngSuite, OpaqueImagesMatchLibpngAndAlphaImagesAreRefused) {
  for (const fs::path& path : files_) {
    const std::string name = path.filename().string();
    if (name[0] == 'x') continue;
    Bytes file = testing::read_file(path);
    ASSERT_GT(file.size(), 26u) << name;
    const uint8_t colour_type = file[25];  // in the header chunk, which the suite always puts first
    DecodedImage image;
    DecodeResult result = decode_png(file.data(), file.size(), &image);
    if (colour_type == 4 || colour_type == 6) {
      EXPECT_STREQ(result.message, msg::kAlpha) << name;
      continue;
    }
    ASSERT_TRUE(result.ok()) << name << ": " << result.message;
    uint32_t width = 0, height = 0;
    Bytes expected;
    ASSERT_TRUE(reference_rgb(file, &width, &height, &expected)) << name;
    EXPECT_EQ(image.width, width) << name;
    EXPECT_EQ(image.height, height) << name;
    EXPECT_TRUE(decoded_rgb(image) == expected) << name << ": pixels differ from libpng's";
  }
}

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
