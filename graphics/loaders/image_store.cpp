#include "graphics/loaders/image_store.h"

#include <cstring>

#include "graphics/image/image.h"
#include "graphics/image/image_layout.h"

namespace kz {

uint8_t* ImageStore::rows(const loaders::ImageLayout& layout, std::unique_ptr<uint32_t[]> palette, loaders::Fill fill) {
  if (asked_) return nullptr;
  asked_ = true;
  if (layout.width < 1 || layout.width > 0x7FFF || layout.height < 1 || layout.height > 0x7FFF ||
      !is_image_depth(layout.depth) || layout.row_bytes != row_length(layout.width, layout.depth)) {
    return nullptr;  // not the layout an image keeps
  }
  const PixelFormat format = {layout.depth, layout.red_mask, layout.green_mask, layout.blue_mask};
  if (FAILED(image_->initialize(0, nullptr, static_cast<short>(layout.width), static_cast<short>(layout.height), format,
                                std::move(palette)))) {
    return nullptr;
  }
  made_ = true;
  GdiFlush();  // nothing GDI batched may touch the bits while the decoder writes them
  uint8_t* bits = image_->bits();
  if (fill == loaders::Fill::zeros) std::memset(bits, 0, size_t(layout.row_bytes) * layout.height);
  return bits;
}

void ImageStore::transparent(uint32_t rgb) {
  // 0x00RRGGBB to the image's 0x00BBGGRR
  image_->put_TransparentColor(static_cast<long>(((rgb & 0xFF) << 16) | (rgb & 0xFF00) | ((rgb >> 16) & 0xFF)));
  image_->put_Masked(uint8_t{0xFF});
}

}  // namespace kz
