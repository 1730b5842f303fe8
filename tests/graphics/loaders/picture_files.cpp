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
  bytes.insert(bytes.end(), type, type + 4);
  bytes.insert(bytes.end(), data.begin(), data.end());
  put_be32(bytes, 0);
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
  uLongf size = compressBound(static_cast<uLong>(raw.size()));
  Bytes out(size);
  compress(out.data(), &size, raw.data(), static_cast<uLong>(raw.size()));
  out.resize(size);
  return out;
}

Bytes palette_png(uint32_t width, const std::vector<Bytes>& rows, uint8_t filter) {
  Bytes raw;
  for (const Bytes& row : rows) {
    raw.push_back(filter);
    raw.insert(raw.end(), row.begin(), row.end());
  }
  Bytes palette;
  for (int i = 0; i < 256; ++i) palette.insert(palette.end(), {uint8_t(i), uint8_t(255 - i), uint8_t(i / 2)});
  return PngFile()
      .header(width, static_cast<uint32_t>(rows.size()), 8, 3)
      .chunk("PLTE", palette)
      .data(raw)
      .end()
      .bytes;
}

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
