#pragma once
// Reads PNG files without alpha: grey and palette images become 8-bit images (grey
// through a grey palette), truecolour images 24-bit images (bytes blue, green, red).
// The chunk CRCs are not verified.
#include "graphics/loaders/decoded_image.h"

namespace kz::loaders {

// On failure result.message is the text to report, and whatever the sink was given is
// to be thrown away.
DecodeResult decode_png(const uint8_t* data, size_t size, ImageSink* sink);
inline DecodeResult decode_png(const uint8_t* data, size_t size, DecodedImage* image) {
  return decode_to_buffers(decode_png, data, size, image);
}

namespace png_messages {
constexpr const char kBadSignature[] = "Invalid PNG file header";
constexpr const char kHeaderError[] = "PNG file header error";
constexpr const char kAlpha[] = "PNG file may not contain alpha channels";
constexpr const char kPaletteLocation[] = "PLTE (palette) is at incorrect location in PNG file";
constexpr const char kPaletteLength[] = "PLTE (palette) has an incorrect length";
constexpr const char kTransparencyBeforePalette[] = "tRNS (transparency) is before/without palette in PNG file";
constexpr const char kNoHeader[] = "No IHDR chunk found in file";
constexpr const char kCorruptData[] = "Compressed data corrupt in PNG file";
constexpr const char kCompressionError[] = "Compression error";
constexpr const char kPaletteMissing[] = "Palette missing in PNG file";
constexpr const char kBadFilter[] = "Corrupted uncompressed data in PNG file (invalid filter type)";
constexpr const char kTooBig[] = "Out of memory (image too big)";
constexpr const char kNoImageData[] = "No IDAT (image data) chunk found in PNG file";
constexpr const char kTruncated[] = "Unexpected end of PNG file";
}  // namespace png_messages

}  // namespace kz::loaders
