// The 24-bit copies of images without a bitmap of their own.
#include "graphics/image/pixel_conversion.h"

#include <gtest/gtest.h>

namespace kz {
namespace {

// A channel is shifted down and scaled by 255 over the mask's largest value, rounding down: 0x10
// under 0x1F is 16 * 255 / 31 = 131. A zero mask gives 0, with no division by it.
TEST(PixelConversion, ChannelsAreSplitByMaskAndScaledToBytes) {
  struct {
    uint32_t pixel, mask;
    uint8_t want;
  } cases[] = {{0xF800, 0xF800, 0xFF},     {0x07E0, 0x07E0, 0xFF}, {0x0010, 0x001F, 131}, {0x123456, 0xFF0000, 0x12},
               {0x123456, 0x0000FF, 0x56}, {0xFFFFFFFF, 0, 0},     {0x7C00, 0x7C00, 0xFF}};
  for (auto t : cases) EXPECT_EQ(t.want, channel(t.pixel, t.mask)) << std::hex << t.pixel << " " << t.mask;
}

// Blue, green, red bytes of the first pixel of a converted one-pixel image.
struct Bgr {
  uint8_t b, g, r;
};
Bgr converted(const uint8_t* pixel, const PixelFormat& format) {
  // The source is a single row of 4 bytes, so row order cannot affect the result.
  HBITMAP bitmap = convert_to_24bit(pixel, 4, 1, 1, format, nullptr);
  EXPECT_TRUE(bitmap);
  DIBSECTION section = {};
  GetObjectW(bitmap, sizeof section, &section);
  const uint8_t* out = static_cast<const uint8_t*>(section.dsBm.bmBits);
  // The bytes are copied out before DeleteObject, which frees the section's bits along with the
  // bitmap.
  Bgr result = {out[0], out[1], out[2]};
  DeleteObject(bitmap);
  return result;
}

// The 24-bit case reads its first byte as the highest, so 11 22 33 is 0x112233 and the red mask
// picks 0x11. The 32-bit case reads the same bytes as 0x00332211, where red is 0x33.
TEST(PixelConversion, EveryPackedDepthBecomesBlueGreenRed) {
  struct {
    const char* name;
    uint8_t bytes[4];
    PixelFormat format;
    Bgr want;
  } cases[] = {
      {"16-bit 5-6-5 red", {0x00, 0xF8}, {16, 0xF800, 0x07E0, 0x001F}, {0, 0, 0xFF}},
      {"16-bit 5-5-5 green", {0xE0, 0x03}, {16, 0x7C00, 0x03E0, 0x001F}, {0, 0xFF, 0}},
      {"24-bit first byte high", {0x11, 0x22, 0x33}, {24, 0xFF0000, 0x00FF00, 0x0000FF}, {0x33, 0x22, 0x11}},
      {"32-bit little-endian", {0x11, 0x22, 0x33, 0x00}, {32, 0xFF0000, 0x00FF00, 0x0000FF}, {0x11, 0x22, 0x33}},
  };
  for (const auto& t : cases) {
    Bgr got = converted(t.bytes, t.format);
    EXPECT_EQ(t.want.b, got.b) << t.name;
    EXPECT_EQ(t.want.g, got.g) << t.name;
    EXPECT_EQ(t.want.r, got.r) << t.name;
  }
}

}  // namespace
}  // namespace kz
