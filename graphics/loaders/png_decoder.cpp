#include "graphics/loaders/png_decoder.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <optional>
#include <vector>

#include "graphics/loaders/byte_reader.h"
#include "graphics/loaders/png_rows.h"

namespace kz::loaders {

namespace {

using png::unfilter;
using png::unpaeth_fast;
#ifdef KZ_PNG_SSE2
using png::have_sse2;
using png::swap_red_blue;
#endif

namespace msg = png_messages;

constexpr uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
constexpr size_t kFeedBytes = 8192;  // inflater input per call
constexpr int kWindowBits = 15;      // the largest deflate window
constexpr size_t kWindowBytes = size_t(1) << kWindowBits;
// Rows are gathered this many bytes at a time (at least one row) before they are
// unfiltered: the piece still sits in the cache while it is unfiltered and laid out.
constexpr size_t kPieceBytes = 128 * 1024;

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
  for (int i = 0; i < count; ++i)
    total += passes[i].height * (1 + filtered_row_bytes(passes[i].width, header.pixel_bits()));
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

// Grey levels of the samples of each bit depth below 16.
uint8_t grey_level(uint32_t sample, uint8_t depth) {
  if (depth >= 8) return static_cast<uint8_t>(sample);
  return static_cast<uint8_t>(sample * 255 / ((1u << depth) - 1));
}

// What samples below 8 bits become, a byte each (the grey level of a grey sample, or the
// index itself), for each byte of a row: all the pixels it holds, so that a row is laid out
// a byte at a time instead of a pixel's bits at a time.
struct SmallSamples {
  SmallSamples(uint8_t depth, bool grey) {
    const uint32_t per_byte = 8u / depth, mask = (1u << depth) - 1;
    for (uint32_t byte = 0; byte < 256; ++byte) {
      for (uint32_t i = 0; i < per_byte; ++i) {
        const uint32_t sample = (byte >> (8 - depth * (i + 1))) & mask;
        pixels[byte][i] = grey ? grey_level(sample, depth) : static_cast<uint8_t>(sample);
      }
    }
  }
  uint8_t pixels[256][8] = {};
};

// The n pixels of a row of small samples, dx bytes apart in the output.
template <uint32_t PerByte>
void lay_out_bytes(const uint8_t* row, uint8_t* o, uint32_t n, uint32_t dx, const SmallSamples& small) {
  uint32_t x = 0;
  if (dx == 1) {
    for (; x + PerByte <= n; x += PerByte, ++row) std::memcpy(o + x, small.pixels[*row], PerByte);
    if (x < n) std::memcpy(o + x, small.pixels[*row], n - x);
    return;
  }
  for (; x + PerByte <= n; x += PerByte, ++row) {
    const uint8_t* pixels = small.pixels[*row];
    for (uint32_t i = 0; i < PerByte; ++i, o += dx) *o = pixels[i];
  }
  for (uint32_t i = 0; x < n; ++x, ++i, o += dx) *o = small.pixels[*row][i];
}

// Lays one unfiltered row of a pass into the output image.
void emit_row(const Header& header, const uint8_t* row, const Pass& pass, uint8_t* out, const SmallSamples* small) {
  const uint32_t n = pass.width;
  if (header.colour_type == 2) {
    const size_t sample = header.bit_depth / 8;  // 1 or 2: the high byte comes first
    uint8_t* o = out + pass.x0 * 3;
    const size_t step = pass.dx * 3;
    uint32_t x = 0;
#ifdef KZ_PNG_SSE2
    if (sample == 1 && pass.dx == 1 && have_sse2()) {
      x = static_cast<uint32_t>(swap_red_blue(row, o, n));
      row += 3 * x, o += 3 * x;
    }
#endif
    for (; x < n; ++x, row += 3 * sample, o += step) {
      o[0] = row[2 * sample];
      o[1] = row[sample];
      o[2] = row[0];
    }
    return;
  }
  uint8_t* o = out + pass.x0;
  const uint8_t depth = header.bit_depth;
  if (depth == 8) {
    if (pass.dx == 1) {  // indices, and grey levels, are the samples themselves
      std::memcpy(o, row, n);
      return;
    }
    for (uint32_t x = 0; x < n; ++x, o += pass.dx) *o = row[x];
    return;
  }
  if (depth == 16) {
    if (pass.dx == 1) {  // the same loop with a step the compiler knows, which it turns into vector code
      for (uint32_t x = 0; x < n; ++x) o[x] = row[2 * x];
      return;
    }
    for (uint32_t x = 0; x < n; ++x, o += pass.dx) *o = row[2 * x];
    return;
  }
  switch (depth) {
    case 1: return lay_out_bytes<8>(row, o, n, pass.dx, *small);
    case 2: return lay_out_bytes<4>(row, o, n, pass.dx, *small);
    default: return lay_out_bytes<2>(row, o, n, pass.dx, *small);
  }
}

// Takes the inflater's output as it comes, gathers it into pieces of whole rows of each
// pass, and unfilters and lays out each piece while it is still in the cache.
class RowAssembler {
 public:
  RowAssembler(const Header& header, uint8_t* pixels, uint32_t row_bytes, const SmallSamples* small)
      : header_(header), pixels_(pixels), row_bytes_(row_bytes), small_(small) {
    pass_count_ = passes_of(header, passes_);
    distance_ = header.filter_distance();
    band_limit_ = png::paeth_band_limit(distance_);
  }

  // The buffer of rows: its first slot keeps the last row of a piece for the next, and
  // 8 bytes after the last are there to be read by the unfilter.
  bool prepare() {
    const size_t widest = filtered_row_bytes(header_.width, header_.pixel_bits());
    rows_per_piece_ = std::max<size_t>(1, kPieceBytes / (widest + 1));
    rows_ = allocate_bytes(uint64_t(rows_per_piece_ + 1) * (widest + 1) + 8, 4 * kMaxPixelBytes, Fill::none);
    if (!rows_) return false;
    carried_ = rows_.get() + 1;
    piece_ = rows_.get() + widest + 1;
    start_pass();
    return true;
  }

  // False once the image is whole or a row has a bad filter type: nothing more is wanted.
  bool take(const uint8_t* data, size_t size) {
    while (size > 0) {
      if (complete()) return false;
      const size_t room = wanted_ * stride_ - filled_;
      const size_t n = std::min(room, size);
      std::memcpy(piece_ + filled_, data, n);
      filled_ += n, data += n, size -= n;
      if (filled_ == wanted_ * stride_) {
        if (!unfilter_rows(wanted_)) return false;
        next_piece();
      }
    }
    return true;
  }

  // After the data ended short: the whole rows that did come are unfiltered first, since a
  // bad filter type before the damage is what the file is reported for.
  void finish_short() {
    if (!bad_filter_ && !complete()) unfilter_rows(filled_ / stride_);
  }

  bool complete() const { return pass_ == pass_count_; }
  bool bad_filter() const { return bad_filter_; }

 private:
  void start_pass() {
    if (complete()) return;
    length_ = filtered_row_bytes(passes_[pass_].width, header_.pixel_bits());
    stride_ = length_ + 1;  // the filter type byte, then the samples
    y_ = 0;
    prior_ = nullptr;
    start_piece();
  }

  void start_piece() {
    filled_ = 0;
    wanted_ = std::min<size_t>(rows_per_piece_, passes_[pass_].height - y_);
  }

  void next_piece() {
    if (y_ == passes_[pass_].height) {
      ++pass_;
      return start_pass();
    }
    std::memcpy(carried_, prior_, length_);
    prior_ = carried_;
    start_piece();
  }

  bool unfilter_rows(size_t whole) {
    const Pass& pass = passes_[pass_];
    for (size_t r = 0; r < whole;) {
      uint8_t* row = piece_ + r * stride_;
      // Runs of Paeth rows are undone as bands where the vector path takes them; any other row alone.
      size_t band = 1;
      while (band < band_limit_ && r + band < whole && row[0] == 4 && row[band * stride_] == 4) ++band;
      if (band == 1 || !unpaeth_fast(row + 1, stride_, band, prior_, length_, distance_)) {
        band = 1;
        if (!unfilter(row[0], row + 1, prior_, length_, distance_)) {
          bad_filter_ = true;
          return false;
        }
      }
      for (size_t k = 0; k < band; ++k, ++r, ++y_) {
        uint8_t* samples = piece_ + r * stride_ + 1;
        emit_row(header_, samples, pass, pixels_ + uint64_t(pass.y0 + y_ * pass.dy) * row_bytes_, small_);
        prior_ = samples;
      }
    }
    return true;
  }

  const Header& header_;
  uint8_t* const pixels_;
  const uint32_t row_bytes_;
  const SmallSamples* const small_;
  Pass passes_[7];
  int pass_count_ = 0, pass_ = 0;
  size_t distance_ = 1, band_limit_ = 1;
  std::unique_ptr<uint8_t[]> rows_;
  uint8_t* carried_ = nullptr;
  uint8_t* piece_ = nullptr;
  size_t rows_per_piece_ = 1;
  size_t length_ = 0, stride_ = 1;  // of the current pass's rows
  uint32_t y_ = 0;                  // the current pass's first row not yet unfiltered
  const uint8_t* prior_ = nullptr;  // its unfiltered upper neighbour, or none
  size_t wanted_ = 1, filled_ = 0;  // rows in the current piece, bytes in it so far
  bool bad_filter_ = false;
};

class PngReader {
 public:
  PngReader(const uint8_t* data, size_t size) : bytes_(data, size) {}
  ~PngReader() {
    if (inflater_ready_) inflateBackEnd(&stream_);
  }

  DecodeResult read(ImageSink* sink);

 private:
  DecodeResult fail(const char* message) { return {DecodeStatus::malformed, message}; }
  DecodeResult read_header(uint64_t at, uint32_t length);
  DecodeResult read_palette(uint32_t length, uint64_t at);
  DecodeResult read_transparency(uint64_t at, uint32_t length);
  DecodeResult finish(ImageSink* sink);
  bool skip_stream_header();
  unsigned next_input(unsigned char** input);
  static unsigned input_of(void* reader, unsigned char** input);
  static int output_to(void* rows, unsigned char* output, unsigned length);

  ByteReader bytes_;
  // The inflater reads raw deflate data through its window (the output is handed over a
  // window at a time instead of being copied into it on every call), so the zlib header
  // before it is checked here.
  z_stream stream_ = {};
  std::unique_ptr<uint8_t[]> window_;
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

DecodeResult PngReader::read(ImageSink* sink) {
  if (!bytes_.has(0, 8) || std::memcmp(bytes_.data(), kSignature, 8) != 0) return fail(msg::kBadSignature);
  window_ = allocate_bytes(kWindowBytes, kWindowBytes, Fill::none);
  if (!window_ || inflateBackInit(&stream_, kWindowBits, window_.get()) != Z_OK) return fail(msg::kCompressionError);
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
      return finish(sink);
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

// The two bytes of the zlib header: deflate, a window the inflater can hold, no preset
// dictionary, and the check that makes them a multiple of 31.
bool PngReader::skip_stream_header() {
  uint8_t header[2];
  for (uint8_t& byte : header) {
    while (next_span_ < spans_.size() && span_offset_ == spans_[next_span_].length) ++next_span_, span_offset_ = 0;
    if (next_span_ == spans_.size()) return false;
    byte = spans_[next_span_].data[span_offset_++];
  }
  const uint32_t method = header[0] & 0x0F, window_bits = (header[0] >> 4) + 8u;
  return method == Z_DEFLATED && window_bits <= kWindowBits && !(header[1] & 0x20) &&
         ((header[0] << 8) | header[1]) % 31 == 0;
}

// The next piece of the stream, at most kFeedBytes; 0 when it ends.
unsigned PngReader::next_input(unsigned char** input) {
  while (next_span_ < spans_.size()) {
    const Span& span = spans_[next_span_];
    const uint32_t piece = std::min<uint32_t>(span.length - span_offset_, kFeedBytes);
    *input = const_cast<unsigned char*>(span.data + span_offset_);
    span_offset_ += piece;
    if (span_offset_ == span.length) ++next_span_, span_offset_ = 0;
    if (piece) return piece;
  }
  return 0;
}

unsigned PngReader::input_of(void* reader, unsigned char** input) {
  return static_cast<PngReader*>(reader)->next_input(input);
}

int PngReader::output_to(void* rows, unsigned char* output, unsigned length) {
  return static_cast<RowAssembler*>(rows)->take(output, length) ? 0 : 1;
}

DecodeResult PngReader::finish(ImageSink* sink) {
  if (!have_header_) return fail(msg::kNoHeader);
  if (header_.colour_type == 3 && !have_palette_) return fail(msg::kPaletteMissing);
  if (!have_data_) return fail(msg::kNoImageData);
  if (too_little_data(inflated_size(header_), span_bytes_)) return fail(msg::kCorruptData);

  ImageLayout layout;
  layout.width = header_.width;
  layout.height = header_.height;
  layout.depth = header_.colour_type == 2 ? 24 : 8;
  layout.row_bytes = ((header_.width * layout.depth + 7) / 8 + 3) & ~3u;
  if (layout.depth == 24) {
    layout.red_mask = 0xFF0000;
    layout.green_mask = 0x00FF00;
    layout.blue_mask = 0x0000FF;
  }
  std::unique_ptr<uint32_t[]> palette = std::move(palette_);
  const bool is_grey = header_.colour_type == 0;
  if (is_grey) {
    palette = allocate_palette();
    if (!palette) return fail(msg::kTooBig);
    for (uint32_t i = 0; i < 256; ++i) palette[i] = i * 0x010101u;
  }
  // Every pixel is written (the passes of an interlaced image cover it whole): only the
  // padding at the end of each row is cleared here.
  uint8_t* const pixels = sink->rows(layout, std::move(palette), Fill::none);
  if (!pixels) return fail(msg::kTooBig);
  const uint32_t used = (header_.width * layout.depth + 7) / 8;
  if (used < layout.row_bytes) {
    for (uint32_t y = 0; y < header_.height; ++y) {
      std::memset(pixels + uint64_t(y) * layout.row_bytes + used, 0, layout.row_bytes - used);
    }
  }

  std::optional<SmallSamples> small;
  if (header_.bit_depth < 8) small.emplace(header_.bit_depth, is_grey);
  RowAssembler rows(header_, pixels, layout.row_bytes, small ? &*small : nullptr);
  if (!rows.prepare()) return fail(msg::kTooBig);
  if (!skip_stream_header()) return fail(msg::kCorruptData);
  stream_.next_in = Z_NULL;
  stream_.avail_in = 0;
  // Whatever the inflater says after the image is whole (damage or data beyond it) does
  // not matter: the output stops being taken there.
  inflateBack(&stream_, input_of, this, output_to, &rows);
  if (!rows.complete()) rows.finish_short();
  if (rows.bad_filter()) return fail(msg::kBadFilter);
  if (!rows.complete()) return fail(msg::kCorruptData);
  if (transparent_) sink->transparent(transparent_rgb_);
  return {};
}

}  // namespace

DecodeResult decode_png(const uint8_t* data, size_t size, ImageSink* sink) {
  PngReader reader(data, size);
  return reader.read(sink);
}

}  // namespace kz::loaders
