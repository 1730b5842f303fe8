#include "graphics/loaders/rgx_decoder.h"

#include <cstring>

#include "graphics/loaders/byte_reader.h"

namespace kz::loaders {

namespace {

constexpr uint64_t kHeaderBytes = 128;

constexpr DecodeResult malformed() { return {DecodeStatus::malformed, "Invalid or damaged RGX file"}; }

}  // namespace

bool skip_file_record(const uint8_t* data, size_t size, size_t* start) {
  ByteReader bytes(data, size);
  *start = 0;
  if (!bytes.has(0, 4) || std::memcmp(data, "FILE", 4) != 0) return true;
  uint64_t at = 36 + uint64_t(bytes.u8(16));
  if ((bytes.u8(17) & 0x40) != 0) {
    if (!bytes.has(at, 4)) return false;
    at += 4 + uint64_t(bytes.le32(at));
  }
  if (!bytes.has(at, 0)) return false;
  *start = static_cast<size_t>(at);
  return true;
}

DecodeResult decode_rgx(const uint8_t* data, size_t size, ImageSink* sink) {
  size_t start = 0;
  if (!skip_file_record(data, size, &start)) return malformed();
  ByteReader bytes(data + start, size - start);
  if (!bytes.has(0, kHeaderBytes) || bytes.u8(0) != 10) return malformed();
  const uint32_t depth = bytes.u8(3);
  // Only packed grey depths: each row holds whole pixels of this many bits.
  if (depth != 1 && depth != 2 && depth != 4 && depth != 8)
    return {DecodeStatus::malformed, "Unsupported bits per pixel in RGX file"};
  const uint32_t xmin = bytes.le16(4), ymin = bytes.le16(6), xmax = bytes.le16(8), ymax = bytes.le16(10);
  if (xmax < xmin || ymax < ymin) return malformed();
  const uint32_t width = xmax - xmin + 1, height = ymax - ymin + 1;
  if (width > kMaxSide || height > kMaxSide) return {DecodeStatus::out_of_memory, "Out of memory (image too big)"};
  const uint32_t row_bytes = ((width * depth + 7) / 8 + 3) & ~3u;
  const uint32_t line_bytes = bytes.le16(66);
  if (uint64_t(line_bytes) * 8 < uint64_t(width) * depth) return malformed();  // each coded line holds a whole row
  // Each two coded bytes give at most 63 pixel bytes: shorter data cannot fill the image.
  const uint64_t coded = bytes.size() - kHeaderBytes;
  if (uint64_t(line_bytes) * height > coded * 63) return malformed();
  ImageLayout layout;
  layout.width = width;
  layout.height = height;
  layout.row_bytes = row_bytes;
  layout.depth = static_cast<uint8_t>(depth);
  layout.red_mask = layout.green_mask = layout.blue_mask = depth * 4 - 1;
  // Zeros: a row keeps only what its coded line holds, and the padding is never written.
  uint8_t* const pixels = sink->rows(layout, nullptr, Fill::zeros);
  if (!pixels) return {DecodeStatus::out_of_memory, "Out of memory (image too big)"};

  // Rows take line_bytes decoded bytes each; a run may go on into the next row.
  const uint8_t* in = bytes.data() + kHeaderBytes;
  const uint8_t* end = bytes.data() + bytes.size();
  const uint32_t kept = line_bytes < row_bytes ? line_bytes : row_bytes;
  uint32_t run = 0;
  uint8_t value = 0;
  for (uint32_t y = 0; y < height; ++y) {
    uint8_t* out = pixels + uint64_t(y) * row_bytes;
    for (uint32_t i = 0; i < line_bytes;) {
      if (run > 0) {  // the rest of a run, as far as this row goes
        const uint32_t n = run < line_bytes - i ? run : line_bytes - i;
        if (i < kept) std::memset(out + i, value, (i + n < kept ? i + n : kept) - i);
        i += n;
        run -= n;
        continue;
      }
      if (in == end) return malformed();
      if (*in < 0xC0) {  // literal bytes, as many as follow in a row
        const uint8_t* literal = in;
        const uint8_t* stop = in + (uint32_t(end - in) < line_bytes - i ? uint32_t(end - in) : line_bytes - i);
        while (in < stop && *in < 0xC0) ++in;
        const uint32_t n = static_cast<uint32_t>(in - literal);
        if (i < kept) std::memcpy(out + i, literal, (i + n < kept ? i + n : kept) - i);
        i += n;
        continue;
      }
      const uint8_t byte = *in++;
      if (in == end) return malformed();
      run = byte & 0x3F;  // a count of 0 gives nothing
      value = *in++;
    }
  }
  return {};
}

}  // namespace kz::loaders
