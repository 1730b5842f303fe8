/*
 * Turns unpacked samples into a PNG file held in memory, along with its compressed stream and
 * inflated size. Each pass's rows are packed to the file's bit layout, filtered against the
 * unfiltered row above and appended, behind a filter-type byte, to one buffer. That buffer is
 * deflated whole and only then cut into chunks, so the stream can also be timed without the file
 * around it.
 */
#include "bench/images/png_encoder.h"

#include <algorithm>
#include <cstdlib>

#include "tests/graphics/loaders/picture_files.h"

namespace kzbench {

namespace {

using kz::loaders::testing::PngFile;

// Ties go to a, then b, then c, the order the format fixes. With a=10, b=20, c=12, p is 18 and the
// distances are 8, 2 and 6, so b is chosen.
uint8_t paeth(int a, int b, int c) {
  int p = a + b - c, pa = abs(p - a), pb = abs(p - b), pc = abs(p - c);
  return uint8_t(pa <= pb && pa <= pc ? a : pb <= pc ? b : c);
}

// The row filtered by type against its upper neighbour (empty for a pass's first row).
Bytes filtered(uint8_t type, const Bytes& row, const Bytes& up, size_t distance) {
  Bytes out(row.size());
  for (size_t i = 0; i < row.size(); ++i) {
    int a = i >= distance ? row[i - distance] : 0, b = up.empty() ? 0 : up[i];
    int c = !up.empty() && i >= distance ? up[i - distance] : 0;
    int predicted = type == 1 ? a : type == 2 ? b : type == 3 ? (a + b) / 2 : type == 4 ? paeth(a, b, c) : 0;
    // Differences wrap modulo 256: 3 - 5 is stored as 254.
    out[i] = uint8_t(row[i] - predicted);
  }
  return out;
}

// Counts each byte by its distance from zero as a signed value, so 254 adds 2.
uint64_t magnitude(const Bytes& filtered_row) {
  uint64_t sum = 0;
  for (uint8_t v : filtered_row) sum += v < 128 ? v : 256 - v;
  return sum;
}

// Pixels of one pass packed as the file holds them, a row at a time.
Bytes packed_row(const PngPicture& p, uint32_t y, uint32_t x0, uint32_t dx, uint32_t width) {
  const uint32_t channels = p.colour_type == 2 ? 3 : 1;
  const size_t sample_bytes = p.depth == 16 ? 2 : 1;
  const size_t row_samples = size_t(p.width) * channels;
  // Rounds up to whole bytes; the zeroed start matters because small samples are ORed in.
  Bytes row((size_t(width) * channels * p.depth + 7) / 8);
  size_t bit = 0;
  for (uint32_t i = 0; i < width; ++i) {
    const size_t x = x0 + size_t(i) * dx;
    for (uint32_t ch = 0; ch < channels; ++ch) {
      const uint8_t* sample = &p.samples[(size_t(y) * row_samples + x * channels + ch) * sample_bytes];
      if (p.depth >= 8) {
        for (size_t k = 0; k < sample_bytes; ++k) row[bit / 8 + k] = sample[k];
      } else {
        // The first pixel takes the highest bits: at depth 2, the third has bit = 4 and shifts by
        // 2. Sample bits above the depth would spill into earlier pixels.
        row[bit / 8] |= uint8_t(sample[0] << (8 - p.depth - bit % 8));
      }
      bit += p.depth;
    }
  }
  return row;
}

}  // namespace

Png encode_png(const PngPicture& p) {
  // Each pass is first column, first row, column step, row step.
  static const uint32_t adam7[7][4] = {{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4},
                                       {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}};
  static const uint32_t plain[1][4] = {{0, 0, 1, 1}};
  const uint32_t channels = p.colour_type == 2 ? 3 : 1;
  // Below one byte per pixel, filters still look back one whole byte.
  const size_t distance = std::max<size_t>(1, channels * p.depth / 8);
  Bytes raw;
  const uint32_t(*passes)[4] = p.interlaced ? adam7 : plain;
  for (int n = 0; n < (p.interlaced ? 7 : 1); ++n) {
    const uint32_t* pass = passes[n];
    // Rounds up, and the comparison prevents unsigned wraparound: in the second pass, width 5
    // gives 1 and width 4 gives 0, which writes no rows.
    const uint32_t width = p.width > pass[0] ? (p.width - pass[0] + pass[2] - 1) / pass[2] : 0;
    Bytes up;
    for (uint32_t y = pass[1]; width && y < p.height; y += pass[3]) {
      Bytes row = packed_row(p, y, pass[0], pass[2], width);
      uint8_t type = p.filter == RowFilter::paeth ? 4 : 0;
      Bytes best = filtered(type, row, up, distance);
      if (p.filter == RowFilter::adaptive) {
        for (uint8_t t = 1; t <= 4; ++t) {
          Bytes candidate = filtered(t, row, up, distance);
          // Strictly less, so a tie keeps the lower type.
          if (magnitude(candidate) < magnitude(best)) best = std::move(candidate), type = t;
        }
      }
      raw.push_back(type);
      raw.insert(raw.end(), best.begin(), best.end());
      up = std::move(row);
    }
  }
  Png png;
  png.inflated = raw.size();
  png.stream = kz::loaders::testing::deflate(raw);
  PngFile file;
  file.header(p.width, p.height, p.depth, p.colour_type, uint8_t(p.interlaced ? 1 : 0));
  if (!p.palette.empty()) file.chunk("PLTE", p.palette);
  for (size_t at = 0; at < png.stream.size(); at += 65536) {  // IDAT chunks of 64 KiB, as encoders write them
    size_t n = std::min<size_t>(65536, png.stream.size() - at);
    file.chunk("IDAT", Bytes(png.stream.begin() + long(at), png.stream.begin() + long(at + n)));
  }
  png.file = std::move(file.end().bytes);
  return png;
}

}  // namespace kzbench
