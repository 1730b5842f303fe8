/*
 * Keeps one 24-bit bitmap together with a record of the source it was made from. get compares the
 * new input with that record and returns the kept bitmap on a match; otherwise it drops both,
 * converts again and records the new source. reset empties the record and the bitmap together.
 */
#include "graphics/image/converted_copy.h"

#include <cstring>

#include "graphics/image/pixel_conversion.h"

namespace kz {

namespace {

size_t color_count(const PixelFormat& format) { return format.depth <= 8 ? size_t(1) << format.depth : 0; }

bool same_format(const PixelFormat& a, const PixelFormat& b) {
  return a.depth == b.depth && a.red_mask == b.red_mask && a.green_mask == b.green_mask && a.blue_mask == b.blue_mask;
}

}  // namespace

HBITMAP ConvertedCopy::get(const uint8_t* bits, uint32_t pitch, int width, int height, const PixelFormat& format,
                           const RGBQUAD* colors, bool may_have_changed) {
  size_t pixel_bytes = size_t(pitch) * size_t(height);
  size_t color_bytes = color_count(format) * sizeof(RGBQUAD);
  // The size test must come before the memcmp calls, which rely on source_ being long enough. The
  // pixel comparison, the costly one, comes last and only on request.
  bool same = bitmap_ && width_ == width && height_ == height && same_format(format_, format) &&
              source_.size() == pixel_bytes + color_bytes &&
              std::memcmp(source_.data() + pixel_bytes, colors, color_bytes) == 0 &&
              (!may_have_changed || std::memcmp(source_.data(), bits, pixel_bytes) == 0);
  if (same) return bitmap_.get();
  // Handles returned earlier end here. If the conversion then fails, nothing is kept and the next
  // call converts afresh.
  reset();
  HBITMAP made = convert_to_24bit(bits, pitch, width, height, format, colors);
  if (!made) return nullptr;
  source_.resize(pixel_bytes + color_bytes);
  std::memcpy(source_.data(), bits, pixel_bytes);
  std::memcpy(source_.data() + pixel_bytes, colors, color_bytes);
  bitmap_.reset(made);
  width_ = width;
  height_ = height;
  format_ = format;
  return made;
}

void ConvertedCopy::reset() {
  bitmap_.reset();
  source_.clear();
  source_.shrink_to_fit();
}

}  // namespace kz
