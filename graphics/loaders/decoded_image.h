#pragma once
// What a picture decoder hands back: pixel rows in the image's own layout (rows top
// first, each row_bytes long, padded to 4 bytes) and, for 8-bit images, a palette.
#include <cstddef>
#include <cstdint>
#include <memory>

namespace kz::loaders {

// Images keep their size in 16 bits; anything larger, or any pixel store beyond this,
// is refused before a byte is allocated.
constexpr uint32_t kMaxSide = 0x7FFF;
constexpr uint64_t kMaxPixelBytes = 128u << 20;

struct DecodedImage {
  std::unique_ptr<uint8_t[]> pixels;
  uint32_t width = 0;
  uint32_t height = 0;
  uint32_t row_bytes = 0;
  uint8_t depth = 0;
  uint32_t red_mask = 0, green_mask = 0, blue_mask = 0;
  std::unique_ptr<uint32_t[]> palette;  // 256 entries 0x00RRGGBB, or none
  bool transparent = false;             // the file names a colour not to draw
  uint32_t transparent_rgb = 0;         // 0x00RRGGBB
};

enum class DecodeStatus {
  ok,
  malformed,          // not a file of this kind, or damaged
  unsupported_depth,  // a pixel depth this decoder does not read
  out_of_memory,      // too big to hold
};

struct DecodeResult {
  DecodeStatus status = DecodeStatus::ok;
  const char* message = "";  // for the PNG decoder: the text reported to the user

  bool ok() const { return status == DecodeStatus::ok; }
};

// Zero-filled storage (left as it comes when the caller writes every byte itself), or
// none when it cannot be had or is beyond the limit.
enum class Fill { zeros, none };
std::unique_ptr<uint8_t[]> allocate_bytes(uint64_t bytes, uint64_t limit = 4 * kMaxPixelBytes, Fill fill = Fill::zeros);
inline std::unique_ptr<uint8_t[]> allocate_pixels(uint64_t bytes, Fill fill = Fill::zeros) {
  return allocate_bytes(bytes, kMaxPixelBytes, fill);
}
std::unique_ptr<uint32_t[]> allocate_palette();

}  // namespace kz::loaders
