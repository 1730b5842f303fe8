/*
 * Backs decoders with heap buffers: decode_to_buffers runs the decoder against a BufferSink on its
 * stack, whose rows() allocates the pixels and records the layout, and moves the finished image
 * out only on success.
 */
#include "graphics/loaders/decoded_image.h"

#include <new>

namespace kz::loaders {

namespace {

class BufferSink final : public ImageSink {
 public:
  uint8_t* rows(const ImageLayout& layout, std::unique_ptr<uint32_t[]> palette, Fill fill) override {
    // The product is taken in 64 bits, so it cannot wrap to a small size that would pass the
    // limit. A refused size leaves pixels null, and rows() returns that null to the decoder.
    image_.pixels = allocate_pixels(uint64_t(layout.row_bytes) * layout.height, fill);
    image_.width = layout.width;
    image_.height = layout.height;
    image_.row_bytes = layout.row_bytes;
    image_.depth = layout.depth;
    image_.red_mask = layout.red_mask;
    image_.green_mask = layout.green_mask;
    image_.blue_mask = layout.blue_mask;
    image_.palette = std::move(palette);
    return image_.pixels.get();
  }
  void transparent(uint32_t rgb) override {
    image_.transparent = true;
    image_.transparent_rgb = rgb;
  }
  DecodedImage& image() { return image_; }

 private:
  DecodedImage image_;
};

}  // namespace

DecodeResult decode_to_buffers(Decoder decode, const uint8_t* data, size_t size, DecodedImage* image) {
  BufferSink sink;
  DecodeResult result = decode(data, size, &sink);
  if (result.ok()) *image = std::move(sink.image());
  return result;
}

std::unique_ptr<uint8_t[]> allocate_bytes(uint64_t bytes, uint64_t limit, Fill fill) {
  if (bytes == 0 || bytes > limit) return nullptr;
  const size_t size = static_cast<size_t>(bytes);
  if (fill == Fill::none) return std::unique_ptr<uint8_t[]>(new (std::nothrow) uint8_t[size]);
  // The trailing () zeroes the array. With nothrow, a failed allocation gives null instead of an
  // exception.
  return std::unique_ptr<uint8_t[]>(new (std::nothrow) uint8_t[size]());
}

std::unique_ptr<uint32_t[]> allocate_palette() {
  return std::unique_ptr<uint32_t[]>(new (std::nothrow) uint32_t[256]());
}

}  // namespace kz::loaders
