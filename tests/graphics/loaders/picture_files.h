#pragma once
// Small picture files made in memory for the decoder tests, and the shared test data.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace kz::loaders::testing {

using Bytes = std::vector<uint8_t>;

// A PNG file chunk by chunk, each with its CRC (the module's decoder does not check them; the
// reference decoders do).
struct PngFile {
  Bytes bytes;
  PngFile();  // the signature
  PngFile& chunk(const char* type, const Bytes& data);
  PngFile& header(uint32_t width, uint32_t height, uint8_t depth, uint8_t colour_type, uint8_t interlace = 0);
  PngFile& data(const Bytes& filtered_rows);  // compresses into one IDAT
  PngFile& end() { return chunk("IEND", {}); }
};

Bytes deflate(const Bytes& raw);

// Filtered rows (filter 0) of a picture of 8-bit samples, whole pixels of pixel_bytes
// each, row after row: as stored plainly, or in the seven interlaced passes.
Bytes plain_rows(uint32_t width, uint32_t height, uint32_t pixel_bytes, const Bytes& samples);
Bytes interlaced_rows(uint32_t width, uint32_t height, uint32_t pixel_bytes, const Bytes& samples);

// A whole palette image with the given rows of 8-bit indices, filtered with filter.
Bytes palette_png(uint32_t width, const std::vector<Bytes>& rows, uint8_t filter);

// Reads a file; empty when it cannot be read.
Bytes read_file(const std::filesystem::path& path);

// The folder of shared test data named sub_folder, or an empty path when it is absent.
std::filesystem::path shared_testdata(const std::string& sub_folder);

}  // namespace kz::loaders::testing
