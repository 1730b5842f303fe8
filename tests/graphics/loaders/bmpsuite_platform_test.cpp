// The BMP decoder against the platform's own reading of the BMP suite: every good file
// the decoder reads, and every questionable one that both read, gives the same colour at
// every pixel. The platform's reading is independent of ours, so this checks the pixels
// themselves, not only that twin files agree.
#include <windows.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "graphics/loaders/bmp_decoder.h"
#include "tests/graphics/loaders/picture_files.h"

namespace {

namespace fs = std::filesystem;
using kz::loaders::DecodedImage;

// A picture as colours 0x00RRGGBB, top row first, with how many bits of each channel
// (red, green, blue) it really holds: the low bits of a widened channel carry nothing.
struct Picture {
  uint32_t width = 0, height = 0;
  std::vector<uint32_t> rgb;
  int bits[3] = {8, 8, 8};
  void hold_at_most(const int (&limit)[3]) {
    for (int c = 0; c < 3; ++c) bits[c] = std::min(bits[c], limit[c]);
  }
};

int bits_of(uint32_t mask) { return std::min(__builtin_popcount(mask), 8); }

uint32_t le32(const kz::loaders::testing::Bytes& b, size_t at) {
  return at + 4 <= b.size() ? b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (uint32_t(b[at + 3]) << 24) : 0;
}

// The bits of each channel that the file stores, by its own masks: a picture whose red
// has two bits can be compared on two bits only, however each reader widens them.
void file_channel_bits(const kz::loaders::testing::Bytes& file, int (&bits)[3]) {
  bits[0] = bits[1] = bits[2] = 8;
  const uint32_t header = le32(file, 14);
  if (header < 40) return;  // the core header: palettes only
  const uint32_t depth = le32(file, 28) & 0xFFFF, compression = le32(file, 30);
  if (compression == 3 || compression == 6) {  // bit fields, with alpha or not
    for (int c = 0; c < 3; ++c) bits[c] = bits_of(le32(file, 54 + 4 * size_t(c)));
  } else if (depth == 16) {
    bits[0] = bits[1] = bits[2] = 5;
  }
}

// A channel of a packed pixel through its mask, scaled to 8 bits.
uint32_t channel(uint32_t pixel, uint32_t mask) {
  if (!mask) return 0;
  const uint32_t shift = __builtin_ctz(mask), top = mask >> shift;
  return ((pixel & mask) >> shift) * 255 / top;
}

// The decoder's image as docs/images.md gives it: 8-bit indices through the palette,
// 16-bit pixels through the image's masks.
Picture decoded_picture(const DecodedImage& image) {
  Picture out;
  out.width = image.width;
  out.height = image.height;
  if (image.depth == 16) {
    out.hold_at_most({bits_of(image.red_mask), bits_of(image.green_mask), bits_of(image.blue_mask)});
  }
  for (uint32_t y = 0; y < image.height; ++y) {
    const uint8_t* row = image.pixels.get() + size_t(y) * image.row_bytes;
    for (uint32_t x = 0; x < image.width; ++x) {
      if (image.depth == 8) {
        out.rgb.push_back(image.palette[row[x]]);
        continue;
      }
      const uint32_t p = row[2 * x] | (row[2 * x + 1] << 8);
      out.rgb.push_back((channel(p, image.red_mask) << 16) | (channel(p, image.green_mask) << 8) |
                        channel(p, image.blue_mask));
    }
  }
  return out;
}

// The platform's reading: the file loaded as a DIB section, then read back as 32-bit
// rows top first. False when the platform does not load the file.
bool platform_picture(const fs::path& file, Picture* out) {
  HBITMAP bitmap = static_cast<HBITMAP>(
      LoadImageW(nullptr, file.wstring().c_str(), IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE | LR_CREATEDIBSECTION));
  if (!bitmap) return false;
  DIBSECTION dib{};
  bool read = GetObjectW(bitmap, sizeof(dib), &dib) == sizeof(dib);
  if (read) {
    out->width = static_cast<uint32_t>(dib.dsBm.bmWidth);
    out->height = static_cast<uint32_t>(std::abs(dib.dsBm.bmHeight));
    // The section may hold fewer bits than the file (it keeps some bit-field files as 5-5-5).
    if (dib.dsBmih.biCompression == BI_BITFIELDS) {
      out->hold_at_most({bits_of(dib.dsBitfields[0]), bits_of(dib.dsBitfields[1]), bits_of(dib.dsBitfields[2])});
    } else if (dib.dsBmih.biBitCount == 16) {
      out->hold_at_most({5, 5, 5});
    }
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = dib.dsBm.bmWidth;
    info.bmiHeader.biHeight = -static_cast<LONG>(out->height);
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    out->rgb.assign(size_t(out->width) * out->height, 0);
    HDC dc = CreateCompatibleDC(nullptr);
    read = GetDIBits(dc, bitmap, 0, out->height, out->rgb.data(), &info, DIB_RGB_COLORS) == int(out->height);
    DeleteDC(dc);
    for (uint32_t& p : out->rgb) p &= 0xFFFFFF;  // the fourth byte is not a colour
  }
  DeleteObject(bitmap);
  return read;
}

std::string hex(uint32_t rgb) {
  char text[8];
  std::snprintf(text, sizeof(text), "#%06X", static_cast<unsigned>(rgb));
  return text;
}

// Where the two first differ, compared at the bits of each channel that both hold;
// empty when they agree.
std::string first_difference(const Picture& ours, const Picture& platform) {
  if (ours.width != platform.width || ours.height != platform.height) {
    return "size " + std::to_string(ours.width) + " x " + std::to_string(ours.height) + ", the platform's " +
           std::to_string(platform.width) + " x " + std::to_string(platform.height);
  }
  uint32_t keep = 0;
  for (int c = 0; c < 3; ++c) {
    const int bits = std::min(ours.bits[c], platform.bits[c]);
    keep |= ((0xFFu << (8 - bits)) & 0xFF) << (16 - 8 * c);
  }
  for (size_t i = 0; i < ours.rgb.size(); ++i) {
    if ((ours.rgb[i] ^ platform.rgb[i]) & keep) {
      return "pixel (" + std::to_string(i % ours.width) + ", " + std::to_string(i / ours.width) + ") is " +
             hex(ours.rgb[i]) + ", the platform's " + hex(platform.rgb[i]) + " (compared under mask " + hex(keep) + ")";
    }
  }
  return {};
}

void note(const std::string& line) {
  std::printf("[ BMP SUITE ] %s\n", line.c_str());
  std::fflush(stdout);
}

// Files the platform reads wrongly, and a file storing the same picture that it reads
// right: the decoder's picture of the first must match the platform's of the second.
struct PlatformFault {
  const char* twin;
  const char* why;
};

const char kCoreTable[] =
    "the platform spoils colour 1 of a file with the 12-byte header (black in its colour table, "
    "drawn as another colour), though the file has #330000 there";

const std::map<std::string, PlatformFault> kPlatformFaults = {
    {"g/pal8os2.bmp", {"g/pal8.bmp", kCoreTable}},
    {"q/pal8os2-hs.bmp", {"g/pal8.bmp", kCoreTable}},
    {"q/pal8os2-sz.bmp", {"g/pal8.bmp", kCoreTable}},
    {"q/pal8os2sp.bmp", {"g/pal8.bmp", kCoreTable}},
    {"g/pal8topdown.bmp", {"g/pal8.bmp", "the platform loads a top-down file (negative height) as a black bitmap"}},
    {"q/rgba32abf.bmp",
     {"q/rgba32-2.bmp", "the platform does not know compression 6 (bit fields with alpha) and loads a black bitmap"}},
};

TEST(BmpSuiteOnThePlatform, EveryPixelMatchesThePlatformsReading) {
  const fs::path folder = kz::loaders::testing::shared_testdata("bmpsuite");
  if (folder.empty()) GTEST_SKIP() << "../shared/testdata/bmpsuite is absent: BMP pixels are not compared";
  int compared = 0;
  for (const char* sub : {"g", "q"}) {
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(folder / sub)) {
      if (entry.path().extension() == ".bmp") files.push_back(entry.path());
    }
    std::sort(files.begin(), files.end());
    for (const fs::path& file : files) {
      const std::string name = std::string(sub) + "/" + file.filename().string();
      const kz::loaders::testing::Bytes bytes = kz::loaders::testing::read_file(file);
      DecodedImage image;
      if (!kz::loaders::decode_bmp(bytes.data(), bytes.size(), &image).ok()) {
        Picture unused;
        note("skipped " + name + ": the decoder refuses it" +
             (platform_picture(file, &unused) ? " (the platform reads it)" : " (so does the platform)"));
        continue;
      }
      int stored[3];
      file_channel_bits(bytes, stored);
      Picture ours = decoded_picture(image), platform;
      ours.hold_at_most(stored);
      if (!platform_picture(file, &platform)) {
        note("skipped " + name + ": the platform does not read it");
        continue;
      }
      platform.hold_at_most(stored);
      ++compared;
      std::string difference = first_difference(ours, platform);
      const auto fault = kPlatformFaults.find(name);
      if (!difference.empty() && fault != kPlatformFaults.end()) {
        note(name + " differs from the platform's reading (" + difference + "): " + fault->second.why +
             "; compared with its reading of " + fault->second.twin + " instead");
        Picture twin;
        ASSERT_TRUE(platform_picture(folder / fault->second.twin, &twin)) << fault->second.twin;
        difference = first_difference(ours, twin);
      }
      EXPECT_EQ(difference, "") << name;
    }
  }
  note(std::to_string(compared) + " files compared pixel by pixel");
}

}  // namespace
