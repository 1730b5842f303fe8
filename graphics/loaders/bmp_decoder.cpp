#include "graphics/loaders/bmp_decoder.h"

#include <cstring>

#include "graphics/image/pixel_format.h"
#include "graphics/loaders/byte_reader.h"

namespace kz::loaders {

namespace {

constexpr uint32_t kPlain = 0, kRle8 = 1, kRle4 = 2, kBitFields = 3, kAlphaBitFields = 6;
// Size of the block before the info header. The offsets used below count from the start of the
// file, so they include these 14 bytes.
constexpr uint64_t kFileHeader = 14;

constexpr DecodeResult malformed() { return {DecodeStatus::malformed, "Invalid or damaged BMP file"}; }

// Header fields after normalizing: height is a magnitude, with its sign moved to top_down, and
// pixel_offset counts from the start of the file.
struct Info {
  uint32_t header_size = 0;
  uint32_t width = 0, height = 0;
  bool top_down = false;
  uint32_t bits = 0, compression = kPlain, colours_used = 0, planes = 1;
  uint64_t pixel_offset = 0;
};

// One channel of a packed pixel: where it sits and how many bits it has.
struct Channel {
  uint32_t shift = 0, bits = 0;
  // mask: one run of bits, or none.
  void set(uint32_t mask) {
    if (!mask) return;
    while (!(mask & 1)) {
      mask >>= 1;
      ++shift;
    }
    while (mask & 1) {
      mask >>= 1;
      ++bits;
    }
  }
  // The channel scaled to 8 bits.
  uint32_t level(uint32_t pixel) const {
    if (!bits) return 0;
    uint32_t value = (pixel >> shift) & ((bits >= 32 ? 0 : (1u << bits)) - 1);
    if (bits >= 8) return value >> (bits - 8);
    return value * 255 / ((1u << bits) - 1);
  }
};

// Drops the low bits of each level: red 255, green 128, blue 0 gives 0xF800 + 0x0400 = 0xFC00.
inline uint16_t rgb565(uint32_t red, uint32_t green, uint32_t blue) {
  return static_cast<uint16_t>(((red >> 3) << 11) | ((green >> 2) << 5) | (blue >> 3));
}

bool read_info(const ByteReader& bytes, Info* info) {
  info->header_size = bytes.le32(14);
  const uint32_t hs = info->header_size;
  // The sizes that the versions of the header have had.
  if (hs != 12 && hs != 16 && hs != 40 && hs != 52 && hs != 56 && hs != 64 && hs != 108 && hs != 124) return false;
  if (!bytes.has(kFileHeader, hs)) return false;
  info->pixel_offset = bytes.le32(10);
  // 64 bits leave room to negate the most negative 32-bit height.
  int64_t width, height;
  if (hs == 12) {  // the old core header: 16-bit sizes
    width = bytes.le16(18);
    // Read as signed, so a negative height means top-down rows in this header too.
    height = static_cast<int16_t>(bytes.le16(20));
    info->planes = bytes.le16(22);
    info->bits = bytes.le16(24);
  } else {
    width = static_cast<int32_t>(bytes.le32(18));
    height = static_cast<int32_t>(bytes.le32(22));
    info->planes = bytes.le16(26);
    info->bits = bytes.le16(28);
    // Fields beyond a short header are absent, and count as zero.
    if (hs >= 20) info->compression = bytes.le32(30);
    // The field occupies bytes 46 to 49 of the file, so the header must be at least 50 - 14 = 36
    // bytes long. The same sum gives 20 for compression.
    if (hs >= 36) info->colours_used = bytes.le32(46);
  }
  if (width <= 0 || height == 0 || info->planes != 1) return false;
  info->top_down = height < 0;
  info->width = static_cast<uint32_t>(width);
  info->height = static_cast<uint32_t>(height < 0 ? -height : height);
  return true;
}

// Writes at most 2^bits entries, which is 256 for the depths that use it, and reports how many are
// valid. The readers refuse any pixel at or above that count.
DecodeResult read_palette(const ByteReader& bytes, const Info& info, uint32_t* palette, uint32_t* count) {
  const uint64_t start = kFileHeader + info.header_size;
  const uint32_t entry = info.header_size == 12 ? 3 : 4;
  // A stored count of zero stands for the full table of the depth.
  uint64_t colours = info.colours_used ? info.colours_used : (1u << info.bits);
  if (colours > (1u << info.bits)) return malformed();
  // Some writers store fewer entries than the depth allows and put the pixels right after.
  if (info.pixel_offset > start && (info.pixel_offset - start) / entry < colours) {
    // With a 40-byte header the table starts at 54; if the pixels start at 118, there is room for
    // only 64 / 4 = 16 entries.
    colours = (info.pixel_offset - start) / entry;
  }
  if (!bytes.has(start, colours * entry)) return malformed();
  for (uint32_t i = 0; i < colours; ++i) {
    const uint64_t at = start + uint64_t(i) * entry;
    // Entries are stored blue, green, red, so this yields 0x00RRGGBB. A fourth byte, where
    // present, is skipped.
    palette[i] = bytes.u8(at) | (bytes.u8(at + 1) << 8) | (bytes.u8(at + 2) << 16);
  }
  *count = static_cast<uint32_t>(colours);
  return {};
}

// The rows being written: the sink's store.
struct Rows {
  uint8_t* pixels;
  uint32_t row_bytes;
  uint8_t* row(uint32_t y) const { return pixels + uint64_t(y) * row_bytes; }
};

// Stored rows are bottom first unless the height was negative.
inline uint8_t* output_row(const Rows& image, const Info& info, uint32_t stored_row) {
  return image.row(info.top_down ? stored_row : info.height - 1 - stored_row);
}

// Expands each pixel to one byte. The input isn't bounds-checked here: decode_bmp has already
// checked stride * height bytes from pixel_offset.
DecodeResult read_indexed(const ByteReader& bytes, const Info& info, uint64_t stride, uint32_t colours,
                          const Rows& image) {
  const uint32_t bits = info.bits, mask = (1u << bits) - 1, per_byte = 8 / bits;
  uint32_t highest = 0;
  for (uint32_t r = 0; r < info.height; ++r) {
    const uint8_t* in = bytes.data() + info.pixel_offset + r * stride;
    uint8_t* out = output_row(image, info, r);
    if (bits == 8) {
      std::memcpy(out, in, info.width);
      for (uint32_t x = 0; x < info.width; ++x) highest |= out[x];
      continue;
    }
    for (uint32_t x = 0; x < info.width; ++x) {
      // At 4 bits, pixel 0 is the byte shifted right by 4 and pixel 1 is the low nibble.
      uint32_t value = (in[x / per_byte] >> (8 - bits - (x % per_byte) * bits)) & mask;  // leftmost in the top bits
      out[x] = static_cast<uint8_t>(value);
      highest |= value;
    }
  }
  // A quick test first: only when some bit is beyond the table are the pixels looked at.
  if (highest >= colours) {
    for (uint32_t y = 0; y < info.height; ++y) {
      const uint8_t* row = image.row(y);
      for (uint32_t x = 0; x < info.width; ++x) {
        if (row[x] >= colours) return malformed();
      }
    }
  }
  return {};
}

DecodeResult read_packed(const ByteReader& bytes, const Info& info, uint64_t stride, const Rows& image) {
  uint32_t red = 0, green = 0, blue = 0;
  if (info.compression == kBitFields || info.compression == kAlphaBitFields) {
    if (info.bits == 24 || !bytes.has(kFileHeader + 40, 12)) return malformed();
    red = bytes.le32(54);
    green = bytes.le32(58);
    blue = bytes.le32(62);
  } else if (info.bits == 16) {
    red = 0x7C00, green = 0x03E0, blue = 0x001F;
  } else {
    red = 0xFF0000, green = 0x00FF00, blue = 0x0000FF;
  }
  if (!masks_fit_pixel(info.bits, red, green, blue)) return malformed();
  Channel r, g, b;
  r.set(red);
  g.set(green);
  b.set(blue);
  // The common layout of 24-bit files (and of 32-bit ones without masks) needs no channel arithmetic.
  const bool plain_bytes = info.bits != 16 && red == 0xFF0000 && green == 0x00FF00 && blue == 0x0000FF;
  for (uint32_t row = 0; row < info.height; ++row) {
    const uint8_t* in = bytes.data() + info.pixel_offset + row * stride;
    uint16_t* out = reinterpret_cast<uint16_t*>(output_row(image, info, row));
    if (plain_bytes) {
      const uint32_t step = info.bits / 8;
      for (uint32_t x = 0; x < info.width; ++x, in += step) out[x] = rgb565(in[2], in[1], in[0]);
      continue;
    }
    for (uint32_t x = 0; x < info.width; ++x) {
      uint32_t pixel;
      if (info.bits == 16) {
        pixel = in[2 * x] | (in[2 * x + 1] << 8);
      } else if (info.bits == 24) {
        pixel = in[3 * x] | (in[3 * x + 1] << 8) | (in[3 * x + 2] << 16);
      } else {
        pixel = in[4 * x] | (in[4 * x + 1] << 8) | (in[4 * x + 2] << 16) | (uint32_t(in[4 * x + 3]) << 24);
      }
      out[x] = rgb565(r.level(pixel), g.level(pixel), b.level(pixel));
    }
  }
  return {};
}

// Run-length coded 8- and 4-bit pixels. Anything that would write outside the image
// or run off the end of the data makes the file damaged.
DecodeResult read_run_length(const ByteReader& bytes, const Info& info, uint32_t colours, const Rows& image) {
  if (info.top_down) return malformed();  // run-length files are always stored bottom first
  const bool four = info.compression == kRle4;
  uint64_t at = info.pixel_offset;
  uint32_t x = 0, row = 0;
  // Every decoded pixel is written through here, so this one test guards both the image bounds and
  // the palette range. A run does not wrap: going past the right edge is an error.
  auto put = [&](uint32_t value) -> bool {
    if (x >= info.width || row >= info.height || value >= colours) return false;
    output_row(image, info, row)[x++] = static_cast<uint8_t>(value);
    return true;
  };
  // Each pass consumes at least two bytes, so the loop ends at the end marker or where the data
  // runs out, and the latter counts as damage.
  for (;;) {
    if (!bytes.has(at, 2)) return malformed();
    const uint32_t count = bytes.u8(at), value = bytes.u8(at + 1);
    at += 2;
    if (count) {  // a run
      for (uint32_t i = 0; i < count; ++i) {
        // A 4-bit run alternates two colours, high nibble first: count 5 with value 0x12 gives 1,
        // 2, 1, 2, 1.
        uint32_t pixel = four ? ((i & 1) ? value & 15 : value >> 4) : value;
        if (!put(pixel)) return malformed();
      }
      continue;
    }
    if (value == 0) {  // end of line
      x = 0;
      // May step to just past the last row, which is harmless until a pixel is put there, so a
      // line end before the end marker is accepted.
      ++row;
    } else if (value == 1) {  // end of bitmap
      return {};
    } else if (value == 2) {  // move right and up
      if (!bytes.has(at, 2)) return malformed();
      x += bytes.u8(at);
      row += bytes.u8(at + 1);
      at += 2;
      // Landing exactly on the edge is allowed because nothing is written yet.
      if (x > info.width || row > info.height) return malformed();
    } else {  // literal pixels, padded to a 16-bit boundary
      const uint32_t data_bytes = four ? (value + 1) / 2 : value;
      if (!bytes.has(at, data_bytes)) return malformed();
      for (uint32_t i = 0; i < value; ++i) {
        uint32_t pixel = four ? ((i & 1) ? bytes.u8(at + i / 2) & 15 : bytes.u8(at + i / 2) >> 4) : bytes.u8(at + i);
        if (!put(pixel)) return malformed();
      }
      // Five 4-bit pixels use 3 bytes, but 4 are skipped. Only the bytes used were checked; the
      // next pass checks its own.
      at += (data_bytes + 1) & ~1u;
    }
  }
}

}  // namespace

DecodeResult decode_bmp(const uint8_t* data, size_t size, ImageSink* sink) {
  ByteReader bytes(data, size);
  if (!bytes.has(0, 2) || bytes.le16(0) != 19778) return malformed();
  Info info;
  if (!read_info(bytes, &info)) return malformed();
  const uint32_t bits = info.bits;
  if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32) {
    return {DecodeStatus::unsupported_depth, "Unsupported bits per pixel in BMP file"};
  }
  const bool indexed = bits <= 8;
  const bool run_length = info.compression == kRle8 || info.compression == kRle4;
  if (run_length ? (bits != (info.compression == kRle8 ? 8u : 4u))
                 : !(info.compression == kPlain ||
                     (!indexed && (info.compression == kBitFields || info.compression == kAlphaBitFields)))) {
    return malformed();
  }
  if (info.width > kMaxSide || info.height > kMaxSide)
    return {DecodeStatus::out_of_memory, "Out of memory (image too big)"};
  const uint32_t depth = indexed ? 8 : 16;
  const uint32_t row_bytes = ((info.width * depth / 8) + 3) & ~3u;
  if (uint64_t(row_bytes) * info.height > kMaxPixelBytes)
    return {DecodeStatus::out_of_memory, "Out of memory (image too big)"};
  const uint64_t stride = ((uint64_t(info.width) * bits + 31) / 32) * 4;
  if (!run_length && !bytes.has(info.pixel_offset, stride * info.height)) return malformed();
  // Run-length files may skip rows and end early, so a few bytes can claim any size.
  if (run_length && too_little_data(uint64_t(row_bytes) * info.height,
                                    size > info.pixel_offset ? size - info.pixel_offset : 0)) {
    return malformed();
  }

  std::unique_ptr<uint32_t[]> palette;
  uint32_t colours = 0;
  if (indexed) {
    palette = allocate_palette();
    if (!palette) return {DecodeStatus::out_of_memory, "Out of memory (image too big)"};
    DecodeResult read = read_palette(bytes, info, palette.get(), &colours);
    if (!read.ok()) return read;
  }
  ImageLayout layout;
  layout.width = info.width;
  layout.height = info.height;
  layout.row_bytes = row_bytes;
  layout.depth = static_cast<uint8_t>(depth);
  if (!indexed) {
    layout.red_mask = 0xF800;
    layout.green_mask = 0x07E0;
    layout.blue_mask = 0x001F;
  }
  // Zeros: run-length files may leave pixels unwritten, and no row writes its padding.
  const Rows rows = {sink->rows(layout, std::move(palette), Fill::zeros), row_bytes};
  if (!rows.pixels) return {DecodeStatus::out_of_memory, "Out of memory (image too big)"};
  return run_length ? read_run_length(bytes, info, colours, rows)
         : indexed  ? read_indexed(bytes, info, stride, colours, rows)
                    : read_packed(bytes, info, stride, rows);
}

}  // namespace kz::loaders
