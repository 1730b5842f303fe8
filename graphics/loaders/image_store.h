#pragma once
// A new image's own pixel store as a decoder's sink: the decoder writes its rows straight
// into the image's DIB section (or plain buffer, for depths without one), so a loaded
// picture is written once, with no buffer in between and no copy.
#include <cstdint>
#include <memory>

#include "graphics/loaders/decoded_image.h"

namespace kz {

class CImage;

class ImageStore final : public loaders::ImageSink {
 public:
  explicit ImageStore(CImage* image) : image_(image) {}

  // Null for a layout the image cannot keep, a second request, or no memory.
  uint8_t* rows(const loaders::ImageLayout& layout, std::unique_ptr<uint32_t[]> palette, loaders::Fill fill) override;
  void transparent(uint32_t rgb) override;

  // Whether the image has been given its store (a decode that succeeded has).
  bool made() const { return made_; }

 private:
  CImage* const image_;
  bool asked_ = false;
  bool made_ = false;
};

}  // namespace kz
