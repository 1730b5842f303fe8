#include "graphics/loaders/png_decoder.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "graphics/loaders/byte_reader.h"

namespace kz::loaders {

namespace {

namespace msg = png_messages;

constexpr uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
constexpr size_t kFeedBytes = 8192;  // inflater input per call

constexpr uint32_t chunk_type(const char (&name)[5]) {
  return (static_cast<uint32_t>(name[0]) << 24) | (name[1] << 16) | (name[2] << 8) | name[3];
}

struct Header {
  uint32_t width = 0, height = 0;
  uint8_t bit_depth = 0, colour_type = 0, interlace = 0;
  uint32_t channels = 0;
  uint32_t pixel_bits() const { return bit_depth * channels; }
  uint32_t filter_distance() const { return std::max(1u, pixel_bits() / 8); }
};

uint64_t filtered_row_bytes(uint64_t width, uint32_t pixel_bits) { return (width * pixel_bits + 7) / 8; }

// One pass of the image: its origin and step in the full image, and its size.
struct Pass {
  uint32_t x0, y0, dx, dy;
  uint32_t width, height;
};

int passes_of(const Header& header, Pass* passes) {
  static const uint32_t adam7[7][4] = {{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4},
                                       {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}};
  if (!header.interlace) {
    passes[0] = {0, 0, 1, 1, header.width, header.height};
    return 1;
  }
  int count = 0;
  for (const auto& p : adam7) {
    Pass pass = {p[0], p[1], p[2], p[3], 0, 0};
    pass.width = header.width > pass.x0 ? (header.width - pass.x0 + pass.dx - 1) / pass.dx : 0;
    pass.height = header.height > pass.y0 ? (header.height - pass.y0 + pass.dy - 1) / pass.dy : 0;
    if (pass.width && pass.height) passes[count++] = pass;  // empty passes have no rows at all
  }
  return count;
}

uint64_t inflated_size(const Header& header) {
  Pass passes[7];
  int count = passes_of(header, passes);
  uint64_t total = 0;
  for (int i = 0; i < count; ++i) total += passes[i].height * (1 + filtered_row_bytes(passes[i].width, header.pixel_bits()));
  return total;
}

bool valid_depth(uint8_t colour_type, uint8_t depth) {
  switch (colour_type) {
    case 0: return depth == 1 || depth == 2 || depth == 4 || depth == 8 || depth == 16;
    case 2: return depth == 8 || depth == 16;
    case 3: return depth == 1 || depth == 2 || depth == 4 || depth == 8;
    default: return false;
  }
}

// The Paeth predictor with the distances written as differences, without branches.
inline int paeth(int a, int b, int c) {
  int pa = b - c, pb = a - c;
  int pc = pa + pb;
  pa = pa < 0 ? -pa : pa;
  pb = pb < 0 ? -pb : pb;
  pc = pc < 0 ? -pc : pc;
  int nearest_bc = pb <= pc ? b : c;
  return pa <= pb && pa <= pc ? a : nearest_bc;
}

// Paeth over pixels of D bytes: the neighbours are kept in registers across the row.
template <size_t D>
void unpaeth(uint8_t* row, const uint8_t* prior, size_t length) {
  int a[D] = {}, c[D] = {};
  for (size_t i = 0; i + D <= length; i += D) {
    for (size_t k = 0; k < D; ++k) {
      int b = prior[i + k];
      a[k] = static_cast<uint8_t>(row[i + k] + paeth(a[k], b, c[k]));
      row[i + k] = static_cast<uint8_t>(a[k]);
      c[k] = b;
    }
  }
}

// Undoes the filter of one row in place; prior is the previous unfiltered row of the
// pass, or null for its first row.
bool unfilter(uint8_t type, uint8_t* row, const uint8_t* prior, size_t length, size_t distance) {
  switch (type) {
    case 0: return true;
    case 1:
      for (size_t i = distance; i < length; ++i) row[i] = static_cast<uint8_t>(row[i] + row[i - distance]);
      return true;
    case 2:
      if (prior) {
        for (size_t i = 0; i < length; ++i) row[i] = static_cast<uint8_t>(row[i] + prior[i]);
      }
      return true;
    case 3:
      if (prior) {
        for (size_t i = 0; i < distance && i < length; ++i) row[i] = static_cast<uint8_t>(row[i] + (prior[i] >> 1));
        for (size_t i = distance; i < length; ++i) {
          row[i] = static_cast<uint8_t>(row[i] + ((row[i - distance] + prior[i]) >> 1));
        }
      } else {
        for (size_t i = distance; i < length; ++i) row[i] = static_cast<uint8_t>(row[i] + (row[i - distance] >> 1));
      }
      return true;
    case 4:
      if (!prior) {  // above and upper left are zero: Paeth picks the left neighbour
        for (size_t i = distance; i < length; ++i) row[i] = static_cast<uint8_t>(row[i] + row[i - distance]);
        return true;
      }
      switch (distance) {  // rows are whole pixels
        case 1: unpaeth<1>(row, prior, length); break;
        case 2: unpaeth<2>(row, prior, length); break;
        case 3: unpaeth<3>(row, prior, length); break;
        case 6: unpaeth<6>(row, prior, length); break;
        default:
          for (size_t i = 0; i < distance && i < length; ++i) row[i] = static_cast<uint8_t>(row[i] + prior[i]);
          for (size_t i = distance; i < length; ++i) {
            row[i] = static_cast<uint8_t>(row[i] + paeth(row[i - distance], prior[i], prior[i - distance]));
          }
      }
      return true;
    default: return false;
  }
}

// Grey levels of the samples of each bit depth below 16.
uint8_t grey_level(uint32_t sample, uint8_t depth) {
  if (depth >= 8) return static_cast<uint8_t>(sample);
  return static_cast<uint8_t>(sample * 255 / ((1u << depth) - 1));
}

// Lays one unfiltered row of a pass into the output image.
void emit_row(const Header& header, const uint8_t* row, const Pass& pass, uint8_t* out, const uint8_t* grey) {
  const uint32_t n = pass.width;
  if (header.colour_type == 2) {
    const size_t sample = header.bit_depth / 8;  // 1 or 2: the high byte comes first
    uint8_t* o = out + pass.x0 * 3;
    const size_t step = pass.dx * 3;
    for (uint32_t x = 0; x < n; ++x, row += 3 * sample, o += step) {
      o[0] = row[2 * sample];
      o[1] = row[sample];
      o[2] = row[0];
    }
    return;
  }
  uint8_t* o = out + pass.x0;
  const uint8_t depth = header.bit_depth;
  if (depth == 8) {
    if (pass.dx == 1 && header.colour_type == 3) {
      std::memcpy(o, row, n);
      return;
    }
    for (uint32_t x = 0; x < n; ++x, o += pass.dx) *o = row[x];  // grey levels are the samples themselves
    return;
  }
  if (depth == 16) {
    for (uint32_t x = 0; x < n; ++x, o += pass.dx) *o = row[2 * x];
    return;
  }
  const uint32_t mask = (1u << depth) - 1;
  for (uint32_t x = 0; x < n; ++x, o += pass.dx) {
    uint32_t bit = x * depth;
    uint32_t sample = (row[bit >> 3] >> (8 - depth - (bit & 7))) & mask;
    *o = grey ? grey[sample] : static_cast<uint8_t>(sample);
  }
}

class PngReader {
 public:
  PngReader(const uint8_t* data, size_t size) : bytes_(data, size) {}
  ~PngReader() {
    if (inflater_ready_) inflateEnd(&stream_);
  }

  DecodeResult read(DecodedImage* image);

 private:
  DecodeResult fail(const char* message) { return {DecodeStatus::malformed, message}; }
  DecodeResult read_header(uint64_t at, uint32_t length);
  DecodeResult read_palette(uint32_t length, uint64_t at);
  DecodeResult read_transparency(uint64_t at, uint32_t length);
  DecodeResult finish(DecodedImage* image);
  bool inflate_row(uint8_t* row, size_t length);

  ByteReader bytes_;
  z_stream stream_ = {};
  bool inflater_ready_ = false;
  bool have_header_ = false, have_palette_ = false, have_data_ = false;
  Header header_;
  std::unique_ptr<uint32_t[]> palette_;
  bool transparent_ = false;
  uint32_t transparent_rgb_ = 0;
  // The IDAT chunks' data in file order: one zlib stream.
  struct Span {
    const uint8_t* data;
    uint32_t length;
  };
  std::vector<Span> spans_;
  uint64_t span_bytes_ = 0;
  size_t next_span_ = 0;
  uint32_t span_offset_ = 0;
};

DecodeResult PngReader::read(DecodedImage* image) {
  if (!bytes_.has(0, 8) || std::memcmp(bytes_.data(), kSignature, 8) != 0) return fail(msg::kBadSignature);
  if (inflateInit(&stream_) != Z_OK) return fail(msg::kCompressionError);
  inflater_ready_ = true;
  uint64_t at = 8;
  for (;;) {
    if (!bytes_.has(at, 8)) return fail(msg::kTruncated);
    uint32_t length = bytes_.be32(at);
    uint32_t type = bytes_.be32(at + 4);
    uint64_t data = at + 8;
    if (!bytes_.has(data, uint64_t(length) + 4)) return fail(msg::kTruncated);  // data and CRC
    at = data + length + 4;
    DecodeResult step;
    if (type == chunk_type("IHDR")) {
      step = read_header(data, length);
    } else if (type == chunk_type("PLTE")) {
      step = read_palette(length, data);
    } else if (type == chunk_type("tRNS")) {
      step = have_header_ ? read_transparency(data, length) : fail(msg::kNoHeader);
    } else if (type == chunk_type("IDAT")) {
      if (!have_header_) return fail(msg::kNoHeader);
      have_data_ = true;
      if (length) spans_.push_back({bytes_.data() + data, length});
      span_bytes_ += length;
    } else if (type == chunk_type("IEND")) {
      return finish(image);
    } else if (!have_header_) {
      step = fail(msg::kNoHeader);  // IHDR comes first
    }
    if (!step.ok()) return step;
  }
}

DecodeResult PngReader::read_header(uint64_t at, uint32_t length) {
  if (have_header_ || length != 13) return fail(msg::kHeaderError);
  have_header_ = true;
  header_.width = bytes_.be32(at);
  header_.height = bytes_.be32(at + 4);
  header_.bit_depth = bytes_.u8(at + 8);
  header_.colour_type = bytes_.u8(at + 9);
  header_.interlace = bytes_.u8(at + 12);
  if (header_.colour_type == 4 || header_.colour_type == 6) return fail(msg::kAlpha);
  // Unknown colour types and depths are damaged headers, not alpha images.
  if (!valid_depth(header_.colour_type, header_.bit_depth)) return fail(msg::kHeaderError);
  if (bytes_.u8(at + 10) != 0 || bytes_.u8(at + 11) != 0 || header_.interlace > 1) return fail(msg::kHeaderError);
  if (header_.width == 0 || header_.height == 0 || header_.width > 0x7FFFFFFFu || header_.height > 0x7FFFFFFFu) {
    return fail(msg::kHeaderError);
  }
  header_.channels = header_.colour_type == 2 ? 3 : 1;
  uint32_t depth = header_.colour_type == 2 ? 24 : 8;
  if (header_.width > kMaxSide || header_.height > kMaxSide ||
      uint64_t(((header_.width * depth + 7) / 8 + 3) & ~3u) * header_.height > kMaxPixelBytes) {
    return fail(msg::kTooBig);
  }
  return {};
}

DecodeResult PngReader::read_palette(uint32_t length, uint64_t at) {
  if (!have_header_ || have_palette_ || have_data_) return fail(msg::kPaletteLocation);
  if (length % 3 != 0 || length > 768) return fail(msg::kPaletteLength);
  have_palette_ = true;
  if (header_.colour_type != 3) return {};  // a suggestion for truecolour displays
  palette_ = allocate_palette();
  if (!palette_) return fail(msg::kTooBig);
  for (uint32_t i = 0; i < length / 3; ++i) {
    const uint64_t entry = at + 3 * i;
    palette_[i] = (bytes_.u8(entry) << 16) | (bytes_.u8(entry + 1) << 8) | bytes_.u8(entry + 2);
  }
  return {};
}

// The sample sizes are those of the image: 8-bit files keep their value in the low
// byte of each 16-bit field, 16-bit files in both bytes, smaller depths in the low bits.
DecodeResult PngReader::read_transparency(uint64_t at, uint32_t length) {
  const uint8_t depth = header_.bit_depth;
  auto level = [&](uint64_t offset) -> uint32_t {
    uint32_t sample = bytes_.be16(offset);
    if (depth == 16) return sample >> 8;
    return grey_level(sample & ((1u << depth) - 1), depth);
  };
  switch (header_.colour_type) {
    case 0:
      if (length < 2) return {};
      transparent_ = true;
      transparent_rgb_ = level(at) * 0x010101u;
      return {};
    case 2:
      if (length < 6) return {};
      transparent_ = true;
      transparent_rgb_ = (level(at) << 16) | (level(at + 2) << 8) | level(at + 4);
      return {};
    case 3:
      if (!have_palette_) return fail(msg::kTransparencyBeforePalette);
      for (uint32_t i = 0; i < length && i < 256; ++i) {
        if (bytes_.u8(at + i) == 0) {
          transparent_ = true;
          transparent_rgb_ = palette_[i];
          break;
        }
      }
      return {};
    default: return {};
  }
}

// Inflates exactly length bytes, feeding the inflater at most kFeedBytes at a time.
bool PngReader::inflate_row(uint8_t* row, size_t length) {
  stream_.next_out = row;
  stream_.avail_out = static_cast<uInt>(length);
  while (stream_.avail_out > 0) {
    if (stream_.avail_in == 0) {
      if (next_span_ == spans_.size()) return false;  // the data ends short of the image
      const Span& span = spans_[next_span_];
      const uint32_t piece = std::min<uint32_t>(span.length - span_offset_, kFeedBytes);
      stream_.next_in = const_cast<Bytef*>(span.data + span_offset_);
      stream_.avail_in = piece;
      span_offset_ += piece;
      if (span_offset_ == span.length) ++next_span_, span_offset_ = 0;
    }
    int status = inflate(&stream_, Z_NO_FLUSH);
    if (status == Z_STREAM_END) return stream_.avail_out == 0;
    if (status != Z_OK && status != Z_BUF_ERROR) return false;
  }
  return true;
}

DecodeResult PngReader::finish(DecodedImage* image) {
  if (!have_header_) return fail(msg::kNoHeader);
  if (header_.colour_type == 3 && !have_palette_) return fail(msg::kPaletteMissing);
  if (!have_data_) return fail(msg::kNoImageData);
  // Deflate expands at most about 1032 times: less data cannot fill the image, so the
  // pixel buffer is not even tried.
  if (inflated_size(header_) > span_bytes_ * 1032 + 1024) return fail(msg::kCorruptData);

  const uint32_t depth = header_.colour_type == 2 ? 24 : 8;
  const uint32_t row_bytes = ((header_.width * depth + 7) / 8 + 3) & ~3u;
  std::unique_ptr<uint8_t[]> pixels = allocate_pixels(uint64_t(row_bytes) * header_.height);
  if (!pixels) return fail(msg::kTooBig);
  std::unique_ptr<uint32_t[]> palette = std::move(palette_);
  uint8_t grey[256];
  const bool is_grey = header_.colour_type == 0;
  if (is_grey) {
    palette = allocate_palette();
    if (!palette) return fail(msg::kTooBig);
    for (uint32_t i = 0; i < 256; ++i) palette[i] = i * 0x010101u;
    if (header_.bit_depth < 8) {
      for (uint32_t i = 0; i < (1u << header_.bit_depth); ++i) grey[i] = grey_level(i, header_.bit_depth);
    }
  }

  // Row by row through two row buffers, so that each row is unfiltered and laid out
  // while it is still in the cache.
  const size_t widest = filtered_row_bytes(header_.width, header_.pixel_bits());
  std::unique_ptr<uint8_t[]> rows = allocate_bytes(2 * (widest + 1));
  if (!rows) return fail(msg::kTooBig);
  Pass passes[7];
  int count = passes_of(header_, passes);
  const size_t distance = header_.filter_distance();
  for (int p = 0; p < count; ++p) {
    const Pass& pass = passes[p];
    const size_t length = filtered_row_bytes(pass.width, header_.pixel_bits());
    uint8_t* row = rows.get();
    uint8_t* prior = nullptr;
    for (uint32_t y = 0; y < pass.height; ++y) {
      if (!inflate_row(row, length + 1)) return fail(msg::kCorruptData);
      uint8_t* samples = row + 1;
      if (!unfilter(row[0], samples, prior, length, distance)) return fail(msg::kBadFilter);
      uint8_t* out = pixels.get() + uint64_t(pass.y0 + y * pass.dy) * row_bytes;
      emit_row(header_, samples, pass, out, is_grey && header_.bit_depth < 8 ? grey : nullptr);
      prior = samples;
      row = row == rows.get() ? rows.get() + widest + 1 : rows.get();
    }
  }

  image->pixels = std::move(pixels);
  image->width = header_.width;
  image->height = header_.height;
  image->row_bytes = row_bytes;
  image->depth = static_cast<uint8_t>(depth);
  if (depth == 24) {
    image->red_mask = 0xFF0000;
    image->green_mask = 0x00FF00;
    image->blue_mask = 0x0000FF;
  }
  image->palette = std::move(palette);
  image->transparent = transparent_;
  image->transparent_rgb = transparent_rgb_;
  return {};
}

}  // namespace

DecodeResult decode_png(const uint8_t* data, size_t size, DecodedImage* image) {
  PngReader reader(data, size);
  return reader.read(image);
}

}  // namespace kz::loaders
