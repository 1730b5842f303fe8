/*
 * Writes a database image with a checking trailer, reads it back, and copies an image over an open
 * file. A journal is accepted only when its mark, recorded size and checksum all agree with the
 * bytes found. The order matters to callers: write_journal must succeed before write_in_place
 * starts, since from then on the journal may hold the only whole image.
 */
#include "storage/pdb/save_journal.h"

#include <array>
#include <cstring>
#include <new>

#include "storage/big_endian.h"

namespace kz::pdb {

namespace {

// Trailer: u64 image size, u32 CRC-32 of the image, then the mark. It is
// written only after the image is on the disk, so a complete trailer vouches
// for the bytes before it; the checksum catches a disk that reordered writes.
constexpr char kMark[8] = {'K', 'Z', 'S', 'A', 'V', 'E', 'D', '1'};
constexpr size_t kTrailerSize = 8 + 4 + sizeof kMark;
constexpr uint64_t kMaxImage = UINT32_MAX;  // offsets in a database are 32 bits

const std::array<uint32_t, 256>& crc_table() {
  static const std::array<uint32_t, 256> table = [] {
    std::array<uint32_t, 256> values{};
    for (uint32_t i = 0; i < 256; ++i) {
      uint32_t value = i;
      for (int bit = 0; bit < 8; ++bit) value = (value & 1) ? 0xEDB88320u ^ (value >> 1) : value >> 1;
      values[i] = value;
    }
    return values;
  }();
  return table;
}

// The common reflected CRC-32, as in zip files; the table is built on the first call. Empty input
// gives 0.
uint32_t crc32_of(const uint8_t* bytes, size_t size) {
  const auto& table = crc_table();
  uint32_t crc = 0xFFFFFFFFu;
  for (size_t i = 0; i < size; ++i) crc = table[(crc ^ bytes[i]) & 0xFF] ^ (crc >> 8);
  return crc ^ 0xFFFFFFFFu;
}

bool write_complete(FileStream& out, const std::vector<uint8_t>& image) {
  uint8_t trailer[kTrailerSize];
  store_u64(trailer, image.size());
  store_u32(trailer + 8, crc32_of(image.data(), image.size()));
  std::memcpy(trailer + 12, kMark, sizeof kMark);
  // The chain stops at the first failure, so no trailer follows an image whose write or flush
  // failed.
  return out.write(image.data(), image.size()) && out.flush() && out.write(trailer, sizeof trailer) && out.flush();
}

}  // namespace

std::string journal_path(const std::string& database_path) { return database_path + ".kzsave"; }

bool write_journal(FileSystem& disk, const std::string& journal, const std::vector<uint8_t>& image) {
  bool written = false;
  {
    // The block ends the stream's life before remove runs; Windows, for one, can refuse to delete
    // a file that is open.
    auto out = disk.open(journal, FileAccess::ReplacePrivate);
    written = out && write_complete(*out, image);
  }
  if (!written) disk.remove(journal);
  return written;
}

std::optional<std::vector<uint8_t>> read_journal(FileSystem& disk, const std::string& journal) {
  auto in = disk.open(journal, FileAccess::ReadOnly);
  if (!in) return std::nullopt;
  std::optional<uint64_t> length = in->length();
  // The test against the trailer size must come first, or the subtraction would wrap. A file of
  // 1020 bytes holds an image of 1000.
  if (!length || *length < kTrailerSize || *length - kTrailerSize > kMaxImage) return std::nullopt;
  uint8_t trailer[kTrailerSize];
  uint64_t size = *length - kTrailerSize;
  if (!in->seek(size) || !in->read(trailer, sizeof trailer)) return std::nullopt;
  if (std::memcmp(trailer + 12, kMark, sizeof kMark) != 0 || load_u64(trailer) != size) return std::nullopt;
  std::vector<uint8_t> image;
  try {
    image.resize(static_cast<size_t>(size));
  } catch (const std::bad_alloc&) {
    return std::nullopt;
  }
  if (!in->seek(0) || (size > 0 && !in->read(image.data(), image.size()))) return std::nullopt;
  if (crc32_of(image.data(), image.size()) != load_u32(trailer + 8)) return std::nullopt;
  return image;
}

bool write_in_place(FileStream& stream, const std::vector<uint8_t>& image) {
  // Cutting comes after writing: until then a shorter image has the old file's tail behind it. A
  // failure partway leaves the file mixed, to be written again from the journal.
  return stream.seek(0) && stream.write(image.data(), image.size()) && stream.truncate(image.size()) && stream.flush();
}

}  // namespace kz::pdb
