#pragma once
// The 24-bit copy of an image that has no bitmap of its own, kept between draws. Once the
// image has handed out its surface address, its pixels can change behind its back, so
// the copy remembers the pixels and colours it was made from and is made again when they
// differ: comparing the source bytes costs far less than converting them.
#include <windows.h>
#include <cstdint>
#include <vector>

#include "graphics/image/pixel_format.h"
#include "module/unique.h"

namespace kz {

class ConvertedCopy {
 public:
  // The copy of these pixels (pitch x height bytes) with colours (2^depth entries for
  // indexed depths); null when it cannot be made. may_have_changed: the pixels may have been
  // written since the copy was made, so they are compared too.
  HBITMAP get(const uint8_t* bits, uint32_t pitch, int width, int height, const PixelFormat& format,
              const RGBQUAD* colors, bool may_have_changed);
  void reset();

 private:
  UniqueBitmap bitmap_;
  int width_ = 0, height_ = 0;
  PixelFormat format_ = {};
  std::vector<uint8_t> source_;  // the pixels, then the colour table, the copy was made from
};

}  // namespace kz
