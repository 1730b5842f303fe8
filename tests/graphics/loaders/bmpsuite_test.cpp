// The BMP decoder against the BMP test suite: good files decode, and files that store
// the same picture in different ways decode to the same pixels; bad files are refused;
// questionable files either decode or are refused, never crash.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "graphics/loaders/bmp_decoder.h"
#include "tests/graphics/loaders/picture_files.h"

namespace kz::loaders {
namespace {

using testing::Bytes;
namespace fs = std::filesystem;

// Each pixel as 0x00RRGGBB: through the palette, or the 5-6-5 value widened.
std::vector<uint32_t> colours_of(const DecodedImage& image) {
  std::vector<uint32_t> out;
  for (uint32_t y = 0; y < image.height; ++y) {
    const uint8_t* row = image.pixels.get() + size_t(y) * image.row_bytes;
    for (uint32_t x = 0; x < image.width; ++x) {
      if (image.depth == 8) {
        out.push_back(image.palette[row[x]]);
      } else {
        uint32_t p = row[2 * x] | (row[2 * x + 1] << 8);
        out.push_back(((p >> 11) << 19) | (((p >> 5) & 63) << 10) | ((p & 31) << 3));
      }
    }
  }
  return out;
}

class BmpSuite : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = testing::shared_testdata("bmpsuite");
    if (folder_.empty()) GTEST_SKIP() << "../shared/testdata/bmpsuite is absent: the BMP suite is not checked";
  }
  std::vector<std::string> names(const char* sub) const {
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(folder_ / sub)) {
      if (e.path().extension() == ".bmp") out.push_back(e.path().filename().string());
    }
    std::sort(out.begin(), out.end());
    return out;
  }
  DecodeResult decode(const char* sub, const std::string& name, DecodedImage* image) const {
    Bytes file = testing::read_file(folder_ / sub / name);
    return decode_bmp(file.data(), file.size(), image);
  }
  fs::path folder_;
};

TEST_F(BmpSuite, GoodFilesDecodeAndTwinsAgree) {
  for (const std::string& name : names("g")) {
    DecodedImage image;
    EXPECT_TRUE(decode("g", name, &image).ok()) << name;
  }
  // Each group stores one picture: with other headers, row orders, codings or masks.
  const std::vector<std::vector<std::string>> groups = {
      {"pal1.bmp", "pal1wb.bmp"},
      {"pal4.bmp", "pal4rle.bmp"},
      {"pal8.bmp", "pal8-0.bmp", "pal8os2.bmp", "pal8rle.bmp", "pal8topdown.bmp", "pal8v4.bmp", "pal8v5.bmp"},
      {"rgb16.bmp", "rgb16bfdef.bmp"},
      {"rgb16-565.bmp", "rgb16-565pal.bmp"},
      {"rgb24.bmp", "rgb24pal.bmp", "rgb32.bmp", "rgb32bf.bmp", "rgb32bfdef.bmp"},
  };
  for (const auto& group : groups) {
    DecodedImage first;
    ASSERT_TRUE(decode("g", group[0], &first).ok()) << group[0];
    const std::vector<uint32_t> expected = colours_of(first);
    for (size_t i = 1; i < group.size(); ++i) {
      DecodedImage image;
      ASSERT_TRUE(decode("g", group[i], &image).ok()) << group[i];
      EXPECT_EQ(image.width, first.width) << group[i];
      EXPECT_EQ(image.height, first.height) << group[i];
      EXPECT_TRUE(colours_of(image) == expected) << group[i] << " differs from " << group[0];
    }
  }
}

TEST_F(BmpSuite, BadFilesAreRefused) {
  // Faults in fields the decoder does not use (sizes, densities), and a 16-bit file
  // whose blue has no bits (blue is then 0): these load.
  const std::set<std::string> harmless = {"badbitssize.bmp", "baddens1.bmp", "baddens2.bmp", "badfilesize.bmp",
                                          "rgb16-880.bmp"};
  for (const std::string& name : names("b")) {
    DecodedImage image;
    DecodeResult result = decode("b", name, &image);
    if (harmless.count(name)) {
      EXPECT_TRUE(result.ok()) << name;
    } else {
      EXPECT_FALSE(result.ok()) << name;
      EXPECT_FALSE(image.pixels) << name;
    }
  }
}

TEST_F(BmpSuite, QuestionableFilesThatDecodeShowTheirPicture) {
  // Odd headers, offsets, palettes and masks that still store a picture of the good set.
  const std::vector<std::pair<std::string, std::string>> twins = {
      {"pal8offs.bmp", "pal8.bmp"},        {"pal8os2-hs.bmp", "pal8.bmp"},   {"pal8os2-sz.bmp", "pal8.bmp"},
      {"pal8os2sp.bmp", "pal8.bmp"},       {"pal8os2v2-16.bmp", "pal8.bmp"}, {"pal8os2v2.bmp", "pal8.bmp"},
      {"rgb16faketrns.bmp", "rgb16.bmp"},  {"rgba16-5551.bmp", "rgb16.bmp"}, {"rgb24largepal.bmp", "rgb24.bmp"},
      {"rgb32-111110.bmp", "rgb24.bmp"},   {"rgb32-7187.bmp", "rgb24.bmp"},  {"rgb32-xbgr.bmp", "rgb24.bmp"},
      {"rgb32fakealpha.bmp", "rgb24.bmp"}, {"rgb32h52.bmp", "rgb24.bmp"},
  };
  for (const auto& [odd, good] : twins) {
    DecodedImage a, b;
    ASSERT_TRUE(decode("q", odd, &a).ok()) << odd;
    ASSERT_TRUE(decode("g", good, &b).ok()) << good;
    EXPECT_TRUE(colours_of(a) == colours_of(b)) << odd << " differs from " << good;
  }
}

TEST_F(BmpSuite, QuestionableFilesDecodeOrAreRefused) {
  for (const char* sub : {"q", "x"}) {
    for (const std::string& name : names(sub)) {
      DecodedImage image;
      DecodeResult result = decode(sub, name, &image);
      if (!result.ok()) {
        EXPECT_FALSE(image.pixels) << name;
        continue;
      }
      EXPECT_GT(image.width, 0u) << name;
      EXPECT_EQ(image.row_bytes % 4, 0u) << name;
    }
  }
}

}  // namespace
}  // namespace kz::loaders
