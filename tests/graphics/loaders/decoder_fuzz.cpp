// Any bytes given to one decoder (KZ_FUZZ_DECODE names it): no crash, no read outside
// them, and a decoded image whose every pixel byte and palette entry can be read.
#include <cstdint>

#include "graphics/loaders/bmp_decoder.h"
#include "graphics/loaders/png_decoder.h"
#include "graphics/loaders/rgx_decoder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  kz::loaders::DecodedImage image;
  if (!kz::loaders::KZ_FUZZ_DECODE(data, size, &image).ok()) return 0;
  volatile uint8_t sum = 0;
  for (uint64_t i = 0; i < uint64_t(image.row_bytes) * image.height; ++i) sum = sum + image.pixels[i];
  if (image.palette) sum = sum + static_cast<uint8_t>(image.palette[255]);
  return 0;
}
