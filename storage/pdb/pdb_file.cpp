/*
 * Turns a database file's bytes into a header, two optional info blocks and a list of record
 * entries, and writes that state back as a file image. parse() reads the record list first,
 * because the first record's offset marks where the info blocks must end. Unchanged records stay
 * slices of the block the object owns, so they are good only while it lives. write_image() reuses
 * no count or offset read earlier: it works them out afresh from the chunks and records now held.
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

// An empty range gives no chunk, so a zero-length info block is the same as an absent one and is
// saved with offset 0.
std::unique_ptr<Chunk> chunk_of(const uint8_t* bytes, size_t begin, size_t end) {
  if (end <= begin) return nullptr;
  return std::make_unique<Chunk>(bytes + begin, end - begin);
}

size_t chunk_size(const std::unique_ptr<Chunk>& chunk) { return chunk ? chunk->size() : 0; }

bool put_chunk(ImageSink& sink, const std::unique_ptr<Chunk>& chunk) {
  return !chunk || sink.put(chunk->data(), chunk->size());
}

}  // namespace

std::unique_ptr<PdbFile> PdbFile::parse(std::unique_ptr<uint8_t[]> block, size_t size) {
  if (size < PdbHeader::kSize) return nullptr;
  auto file = std::make_unique<PdbFile>();
  file->header = PdbHeader::decode(block.get());
  size_t first_record = size;
  if (!file->parse_records(block.get(), size, first_record)) return nullptr;
  if (!file->parse_blocks(block.get(), size, first_record)) return nullptr;
  // Moving the pointer leaves the bytes at the same address, so the slices made above stay valid.
  file->block_ = std::move(block);
  return file;
}

std::unique_ptr<PdbFile> PdbFile::parse(const uint8_t* bytes, size_t size) {
  std::unique_ptr<uint8_t[]> block(new (std::nothrow) uint8_t[std::max<size_t>(size, 1)]);
  if (!block) return nullptr;
  if (size > 0) std::memcpy(block.get(), bytes, size);
  return parse(std::move(block), size);
}

// Entry offsets must rise and stay inside the file, after the list itself; each
// record runs to the next one's offset, the last to the end of the file.
bool PdbFile::parse_records(const uint8_t* bytes, size_t size, size_t& first_record) {
  size_t count = header.record_count;
  size_t list_bytes_end = PdbHeader::kSize + kEntrySize * count;
  if (list_bytes_end > size) return false;
  records.resize(count);
  const uint8_t* entry = bytes + PdbHeader::kSize;
  // With no records the mark is the file's end, so the last info block runs up to there.
  size_t offset = count > 0 ? load_u32(entry) : size;
  first_record = offset;
  for (size_t i = 0; i < count; ++i, entry += kEntrySize) {
    size_t end = i + 1 < count ? load_u32(entry + kEntrySize) : size;
    // Two entries put the list's end at 78 + 16 = 94, so the first offset must be at least 94.
    // Equal neighbouring offsets are allowed and make an empty record without data.
    if (offset < list_bytes_end || offset > end) return false;
    RecordEntry& record = records[i];
    record.attributes = entry[4];
    record.unique_id = load_u24(entry + 5);
    if (end > offset) record.data = RecordBytes(bytes + offset, end - offset);
    offset = end;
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

// A seed of 0 is first replaced from the records: IDs 5 and 9 give 10 and leave the seed at 11.
// The mask cuts only the answer to 24 bits, not the seed.
uint32_t PdbFile::take_unique_id() {
  if (header.unique_id_seed == 0) {
    uint32_t largest = 0;
    for (const auto& record : records) largest = std::max(largest, record.unique_id);
    header.unique_id_seed = largest + 1;
  }
  return header.unique_id_seed++ & kUniqueIdMask;
}

void PdbFile::attach_at(size_t position, RecordEntry entry) {
  position = std::min(position, records.size());
  records.insert(records.begin() + static_cast<std::ptrdiff_t>(position), std::move(entry));
}

RecordEntry PdbFile::remove_at(size_t position) {
  RecordEntry entry = std::move(records[position]);
  records.erase(records.begin() + static_cast<std::ptrdiff_t>(position));
  return entry;
}

// Three records end the list at 78 + 24 = 102; none ends it at 80, gap included.
uint64_t PdbFile::list_end() const {
  return PdbHeader::kSize + kEntrySize * records.size() + (records.empty() ? kGapSize : 0);
}

uint64_t PdbFile::image_size() const {
  uint64_t total = list_end() + chunk_size(app_info) + chunk_size(sort_info);
  for (const auto& record : records) total += record.data.size();
  return total;
}

// The size is summed in 64 bits, so a total past 4 GB shows here instead of wrapping; write_image
// relies on this before it narrows offsets to 32 bits.
bool PdbFile::fits_the_format() const { return records.size() <= kMaxRecords && image_size() <= UINT32_MAX; }

// The header and the list are made here, a few hundred entries at a time (the
// list gives each record its new offset); then the blocks and the records
// follow as they are kept.
bool PdbFile::write_image(ImageSink& sink) {
  if (!fits_the_format()) return false;
  auto blocks = static_cast<uint32_t>(list_end());
  // The header kept in memory changes here, and stays changed even when the sink later refuses a
  // piece.
  header.record_count = static_cast<uint16_t>(records.size());
  header.app_info_offset = app_info ? blocks : 0;
  header.sort_info_offset = sort_info ? blocks + static_cast<uint32_t>(chunk_size(app_info)) : 0;
  uint8_t piece[PdbHeader::kSize + kGapSize + kEntrySize * 512] = {};
  header.encode(piece);
  size_t filled = PdbHeader::kSize;
  auto next = static_cast<uint32_t>(blocks + chunk_size(app_info) + chunk_size(sort_info));
  for (const auto& record : records) {
    // The first piece holds the header and 512 entries (4174 of 4176 bytes); later ones start
    // empty and hold up to 522.
    if (filled + kEntrySize > sizeof piece) {
      if (!sink.put(piece, filled)) return false;
      filled = 0;
    }
    uint8_t* at = piece + filled;
    store_u32(at, next);
    at[4] = record.attributes;
    store_u24(at + 5, record.unique_id);
    filled += kEntrySize;
    next += static_cast<uint32_t>(record.data.size());
  }
  if (records.empty()) filled += kGapSize;  // left zero
  if (!sink.put(piece, filled) || !put_chunk(sink, app_info) || !put_chunk(sink, sort_info)) return false;
  const uint8_t* run = nullptr;
  size_t run_size = 0;
  for (const auto& record : records) {
    // Empty records take no bytes, so skipping them does not break a run.
    if (!record.data) continue;
    if (run && record.data.data() == run + run_size) {
      run_size += record.data.size();
      continue;
    }
    if (run && !sink.put(run, run_size)) return false;
    run = record.data.data();
    run_size = record.data.size();
  }
  // The loop sends a run only when another begins, so the last one is still waiting.
  return !run || sink.put(run, run_size);
}

}  // namespace kz::pdb
