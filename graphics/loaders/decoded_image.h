#pragma once
// Where a picture decoder puts what it reads. The decoder asks its sink for the pixel
// rows once it knows their layout and palette, before it writes a pixel, and decodes
// straight into them: an image can hand over its own pixel store, so a loaded picture
// is written once and never copied. DecodedImage is the plain result for callers
// without a store of their own: buffers the caller then owns.
#include <cstddef>
#include <cstdint>
#include <memory>

namespace kz::loaders {

// Images keep their size in 16 bits; anything larger, or any pixel store beyond this,
// is refused before a byte is allocated.
constexpr uint32_t kMaxSide = 0x7FFF;
constexpr uint64_t kMaxPixelBytes = 128u << 20;

// Whether coded data of data_bytes is too little for an image of image_bytes: deflate expands
// at most about 1032 times, and a picture stored any other way leaves far less unsaid. Such a
// file is damaged (or made to take memory), and the pixel store is not even asked for.
constexpr bool too_little_data(uint64_t image_bytes, uint64_t data_bytes) {
  return image_bytes > data_bytes * 1032 + 1024;
}

// Zero-filled storage (left as it comes when the caller writes every byte itself).
enum class Fill { zeros, none };

// Rows top first, each row_bytes long (padded to 4 bytes).
struct ImageLayout {
  uint32_t width = 0;
  uint32_t height = 0;
  uint32_t row_bytes = 0;
  uint8_t depth = 0;
  uint32_t red_mask = 0, green_mask = 0, blue_mask = 0;
};

class ImageSink {
 public:
  // row_bytes x height bytes for the decoder to write, zero-filled when fill is
  // Fill::zeros; palette (256 entries 0x00RRGGBB, for 8-bit images, else none) passes
  // to the sink. Null when the store cannot be had. Asked at most once per decode.
  virtual uint8_t* rows(const ImageLayout& layout, std::unique_ptr<uint32_t[]> palette, Fill fill) = 0;
  // Once the image is whole, when the file names a colour not to draw (0x00RRGGBB).
  virtual void transparent(uint32_t rgb) = 0;

 protected:
  ~ImageSink() = default;
};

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

using Decoder = DecodeResult (*)(const uint8_t* data, size_t size, ImageSink* sink);

// Runs decode into buffers of its own and hands them to image when it succeeds; on
// failure image is left as it was.
DecodeResult decode_to_buffers(Decoder decode, const uint8_t* data, size_t size, DecodedImage* image);

// Storage, or none when it cannot be had or is beyond the limit.
std::unique_ptr<uint8_t[]> allocate_bytes(uint64_t bytes, uint64_t limit = 4 * kMaxPixelBytes, Fill fill = Fill::zeros);
inline std::unique_ptr<uint8_t[]> allocate_pixels(uint64_t bytes, Fill fill = Fill::zeros) {
  return allocate_bytes(bytes, kMaxPixelBytes, fill);
}
std::unique_ptr<uint32_t[]> allocate_palette();

}  // namespace kz::loaders
