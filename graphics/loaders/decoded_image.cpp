#include "graphics/loaders/decoded_image.h"

#include <new>

namespace kz::loaders {

std::unique_ptr<uint8_t[]> allocate_bytes(uint64_t bytes, uint64_t limit, Fill fill) {
  if (bytes == 0 || bytes > limit) return nullptr;
  const size_t size = static_cast<size_t>(bytes);
  if (fill == Fill::none) return std::unique_ptr<uint8_t[]>(new (std::nothrow) uint8_t[size]);
  return std::unique_ptr<uint8_t[]>(new (std::nothrow) uint8_t[size]());
}

std::unique_ptr<uint32_t[]> allocate_palette() {
  return std::unique_ptr<uint32_t[]>(new (std::nothrow) uint32_t[256]());
}

}  // namespace kz::loaders
