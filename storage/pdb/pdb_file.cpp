/*
 * Converts between a database file's bytes and a PdbFile. parse() takes the header first, then the
 * record list, then the info blocks, because each step supplies the bounds for the next.
 * build_image() lays out the header, record list, app info, sort info and record data in that
 * order, with offsets and count worked out afresh from what is held. The header's offsets and
 * count can therefore be stale between edits, until assign_offsets() runs.
 */
#include "storage/pdb/pdb_file.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "storage/big_endian.h"
#include "storage/pdb/pdb_constants.h"

namespace kz::pdb {

namespace {

constexpr size_t kEntrySize = 8;
constexpr uint32_t kUniqueIdMask = 0xFFFFFF;
constexpr size_t kGapSize = 2;  // two zero bytes after an empty record list

// An empty range gives no chunk; chunk_size and copy_chunk treat that as zero bytes.
std::unique_ptr<Chunk> chunk_of(const uint8_t* bytes, size_t begin, size_t end) {
  if (end <= begin) return nullptr;
  return std::make_unique<Chunk>(bytes + begin, end - begin);
}

size_t chunk_size(const std::unique_ptr<Chunk>& chunk) { return chunk ? chunk->size() : 0; }

uint8_t* copy_chunk(const std::unique_ptr<Chunk>& chunk, uint8_t* at) {
  if (!chunk) return at;
  std::memcpy(at, chunk->data(), chunk->size());
  return at + chunk->size();
}

}  // namespace

std::unique_ptr<PdbFile> PdbFile::parse(const uint8_t* bytes, size_t size) {
  if (size < PdbHeader::kSize) return nullptr;
  auto file = std::make_unique<PdbFile>();
  file->header = PdbHeader::decode(bytes);
  std::vector<uint32_t> offsets;
  if (!file->parse_records(bytes, size, offsets)) return nullptr;
  // The info blocks end where record data begins; with no records, the last block runs to the end
  // of the file.
  size_t first_record = offsets.empty() ? size : offsets.front();
  if (!file->parse_blocks(bytes, size, first_record)) return nullptr;
  return file;
}

// Entry offsets must rise and stay inside the file, after the list itself; each
// record runs to the next one's offset, the last to the end of the file.
bool PdbFile::parse_records(const uint8_t* bytes, size_t size, std::vector<uint32_t>& offsets) {
  size_t count = header.record_count;
  size_t list_bytes_end = PdbHeader::kSize + kEntrySize * count;
  // Must come before the loop, which reads the entries without further checks. The count is 16
  // bits, so the sum stays small.
  if (list_bytes_end > size) return false;
  offsets.resize(count);
  records.resize(count);
  for (size_t i = 0; i < count; ++i) {
    const uint8_t* entry = bytes + PdbHeader::kSize + kEntrySize * i;
    offsets[i] = load_u32(entry);
    records[i].attributes = entry[4];
    records[i].unique_id = load_u24(entry + 5);
    // An offset equal to `size` is allowed: it belongs to an empty record at the end.
    if (offsets[i] < list_bytes_end || offsets[i] > size) return false;
    if (i > 0 && offsets[i] < offsets[i - 1]) return false;
  }
  // A second pass, since a record's end is the next entry's offset, now checked. Offsets 100, 100
  // and 120 make the first record empty and the second 20 bytes long.
  for (size_t i = 0; i < count; ++i) {
    size_t end = i + 1 < count ? offsets[i + 1] : size;
    records[i].data = chunk_of(bytes, offsets[i], end);
  }
  return true;
}

// The info blocks lie between the record list and the first record; each ends
// where the next thing begins.
bool PdbFile::parse_blocks(const uint8_t* bytes, size_t size, size_t first_record) {
  size_t list_bytes_end = PdbHeader::kSize + kEntrySize * records.size();
  auto fits = [&](size_t begin, size_t end) { return begin >= list_bytes_end && begin <= end && end <= size; };
  size_t app = header.app_info_offset;
  size_t sort = header.sort_info_offset;
  // Offset 0 means the block is absent. When both are present, app info must not start after sort
  // info: 200 and 150 would fail fits().
  if (app != 0) {
    size_t end = sort != 0 ? sort : first_record;
    if (!fits(app, end)) return false;
    app_info = chunk_of(bytes, app, end);
  }
  if (sort != 0) {
    if (!fits(sort, first_record)) return false;
    sort_info = chunk_of(bytes, sort, first_record);
  }
  return true;
}

uint32_t PdbFile::take_unique_id() {
  // A seed of 0 is replaced from the records held: with IDs 3 and 7 this call returns 8 and leaves
  // the seed at 9. With no records it returns 1.
  if (header.unique_id_seed == 0) {
    uint32_t largest = 0;
    for (const auto& record : records) largest = std::max(largest, record.unique_id);
    header.unique_id_seed = largest + 1;
  }
  // The mask limits the returned ID to the 24 bits an entry stores; the seed itself is not masked.
  return header.unique_id_seed++ & kUniqueIdMask;
}

void PdbFile::attach_at(size_t position, RecordEntry entry) {
  position = std::min(position, records.size());
  records.insert(records.begin() + static_cast<std::ptrdiff_t>(position), std::move(entry));
}

// `position` must be below records.size(); it is not checked. The record's data moves to the
// caller with the entry.
RecordEntry PdbFile::remove_at(size_t position) {
  RecordEntry entry = std::move(records[position]);
  records.erase(records.begin() + static_cast<std::ptrdiff_t>(position));
  return entry;
}

// Where the info blocks start: 80 with no records (78 and the gap), 94 with two (78 + 16).
uint64_t PdbFile::list_end() const {
  return PdbHeader::kSize + kEntrySize * records.size() + (records.empty() ? kGapSize : 0);
}

// Summed in 64 bits so build_image can compare the total with the 32-bit limit before any offset
// is narrowed.
uint64_t PdbFile::image_size() const {
  uint64_t total = list_end() + chunk_size(app_info) + chunk_size(sort_info);
  for (const auto& record : records) total += chunk_size(record.data);
  return total;
}

// Relies on build_image having checked the limits, as the casts would cut larger values. With two
// records of 10 and 0 bytes and 6 bytes of app info, app info lands at 94 and the records at 100
// and 110.
std::vector<uint32_t> PdbFile::assign_offsets() {
  auto blocks = static_cast<uint32_t>(list_end());
  header.record_count = static_cast<uint16_t>(records.size());
  header.app_info_offset = app_info ? blocks : 0;
  header.sort_info_offset = sort_info ? blocks + static_cast<uint32_t>(chunk_size(app_info)) : 0;
  auto next = static_cast<uint32_t>(blocks + chunk_size(app_info) + chunk_size(sort_info));
  std::vector<uint32_t> offsets;
  offsets.reserve(records.size());
  for (const auto& record : records) {
    offsets.push_back(next);
    next += static_cast<uint32_t>(chunk_size(record.data));
  }
  return offsets;
}

bool PdbFile::build_image(std::vector<uint8_t>& image) {
  if (records.size() > kMaxRecords || image_size() > UINT32_MAX) return false;
  // Updates the header too, so it must run before encode(). Those header changes stay even if the
  // allocation below fails.
  std::vector<uint32_t> offsets = assign_offsets();
  try {
    image.assign(static_cast<size_t>(image_size()), 0);
  } catch (const std::bad_alloc&) {
    return false;
  }
  uint8_t* at = image.data();
  header.encode(at);
  at += PdbHeader::kSize;
  for (size_t i = 0; i < records.size(); ++i, at += kEntrySize) {
    store_u32(at, offsets[i]);
    at[4] = records[i].attributes;
    store_u24(at + 5, records[i].unique_id);
  }
  if (records.empty()) at += kGapSize;  // left zero
  at = copy_chunk(app_info, at);
  at = copy_chunk(sort_info, at);
  for (const auto& record : records) at = copy_chunk(record.data, at);
  return true;
}

}  // namespace kz::pdb
