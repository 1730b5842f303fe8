/*
 * Builds small PNG files in memory for the decoder tests, and finds and reads picture files on
 * disk. A PngFile starts as the signature and each call appends a chunk to the same bytes, so
 * callers chain the calls in file order. The row helpers put a filter byte before each row, and
 * data() compresses the rows they return.
 */
#include "tests/graphics/loaders/picture_files.h"

#include <zlib.h>

#include <cstdlib>
#include <fstream>
#include <iterator>

namespace kz::loaders::testing {

namespace {
void put_be32(Bytes& out, uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>(value >> shift));
}
}  // namespace

PngFile::PngFile() : bytes{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'} {}

PngFile& PngFile::chunk(const char* type, const Bytes& data) {
  put_be32(bytes, static_cast<uint32_t>(data.size()));
  // Taken after the length field, because a chunk's CRC covers its type and data but not its
  // length.
  const size_t start = bytes.size();
  bytes.insert(bytes.end(), type, type + 4);
  bytes.insert(bytes.end(), data.begin(), data.end());
  put_be32(bytes, static_cast<uint32_t>(crc32(0, bytes.data() + start, static_cast<uInt>(bytes.size() - start))));
  return *this;
}

PngFile& PngFile::header(uint32_t width, uint32_t height, uint8_t depth, uint8_t colour_type, uint8_t interlace) {
  Bytes data;
  put_be32(data, width);
  put_be32(data, height);
  data.insert(data.end(), {depth, colour_type, 0, 0, interlace});
  return chunk("IHDR", data);
}

PngFile& PngFile::data(const Bytes& filtered_rows) { return chunk("IDAT", deflate(filtered_rows)); }

Bytes deflate(const Bytes& raw) {
  // The bound is the worst case, so compress() has room for any input; it then sets size to the
  // real length, which trims the buffer.
  uLongf size = compressBound(static_cast<uLong>(raw.size()));
  Bytes out(size);
  compress(out.data(), &size, raw.data(), static_cast<uLong>(raw.size()));
  out.resize(size);
  return out;
}

// Samples must hold at least width * height * pixel_bytes bytes; each row gets filter type 0,
// which leaves its bytes unchanged.
Bytes plain_rows(uint32_t width, uint32_t height, uint32_t pixel_bytes, const Bytes& samples) {
  Bytes raw;
  const size_t row = size_t(width) * pixel_bytes;
  for (uint32_t y = 0; y < height; ++y) {
    raw.push_back(0);
    raw.insert(raw.end(), samples.begin() + static_cast<long>(y * row),
               samples.begin() + static_cast<long>((y + 1) * row));
  }
  return raw;
}

Bytes interlaced_rows(uint32_t width, uint32_t height, uint32_t pixel_bytes, const Bytes& samples) {
  // Each pass gives first column, first row, column step, row step. A 3 x 3 picture skips the
  // second pass (column 4) and gets no rows from the third (row 4); the others hold 1, 1, 2, 2 and
  // 3 pixels.
  const uint32_t passes[7][4] = {{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4},
                                 {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}};
  Bytes raw;
  for (const auto& p : passes) {
    if (p[0] >= width) continue;  // a pass without columns has no rows either
    for (uint32_t y = p[1]; y < height; y += p[3]) {
      raw.push_back(0);
      for (uint32_t x = p[0]; x < width; x += p[2]) {
        const size_t at = (size_t(y) * width + x) * pixel_bytes;
        raw.insert(raw.end(), samples.begin() + static_cast<long>(at),
                   samples.begin() + static_cast<long>(at + pixel_bytes));
      }
    }
  }
  return raw;
}

// The filter byte is only written, not applied: rows must already be filtered that way, each width
// bytes long.
Bytes palette_png(uint32_t width, const std::vector<Bytes>& rows, uint8_t filter) {
  Bytes raw;
  for (const Bytes& row : rows) {
    raw.push_back(filter);
    raw.insert(raw.end(), row.begin(), row.end());
  }
  Bytes palette;
  for (int i = 0; i < 256; ++i) palette.insert(palette.end(), {uint8_t(i), uint8_t(255 - i), uint8_t(i / 2)});
  return PngFile().header(width, static_cast<uint32_t>(rows.size()), 8, 3).chunk("PLTE", palette).data(raw).end().bytes;
}

// A file that cannot be opened gives empty bytes, not an error.
Bytes read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

std::filesystem::path shared_testdata(const std::string& sub_folder) {
  const char* source = std::getenv("KZ_SOURCE_DIR");
  if (!source) return {};
  // The project sits beside the shared folder; an engineer's work tree one level deeper.
  for (const char* up : {"..", "../.."}) {
    std::filesystem::path folder = std::filesystem::path(source) / up / "shared" / "testdata" / sub_folder;
    if (std::filesystem::is_directory(folder)) return folder;
  }
  return {};
}

}  // namespace kz::loaders::testing
