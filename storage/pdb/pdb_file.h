#pragma once
// One database held wholly in memory: header, info blocks and record entries,
// the records' bytes left where they were read (record_bytes.h). Files not made
// here are untrusted: parse() checks every offset and size against the file and
// refuses anything that does not fit.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "storage/pdb/chunk.h"
#include "storage/pdb/pdb_header.h"
#include "storage/pdb/record_bytes.h"

namespace kz::pdb {

struct RecordEntry {
  uint8_t attributes = 0;
  uint32_t unique_id = 0;  // 24 bits in the file
  RecordBytes data;        // none for an empty or erased record
};

// Where a database's image goes, piece by piece, in file order.
class ImageSink {
 public:
  virtual ~ImageSink() = default;
  virtual bool put(const uint8_t* bytes, size_t size) = 0;
};

class PdbFile {
 public:
  // Takes the block the file was read into; the records are slices of it.
  static std::unique_ptr<PdbFile> parse(std::unique_ptr<uint8_t[]> block, size_t size);
  // Parses a copy of the bytes.
  static std::unique_ptr<PdbFile> parse(const uint8_t* bytes, size_t size);

  PdbHeader header;
  std::unique_ptr<Chunk> app_info;
  std::unique_ptr<Chunk> sort_info;
  std::vector<RecordEntry> records;

  // The unique ID for a record being attached; advances the seed.
  uint32_t take_unique_id();
  // Appends when `position` is at or past the end.
  void attach_at(size_t position, RecordEntry entry);
  RecordEntry remove_at(size_t position);

  // False when the database exceeds what the format can hold.
  bool fits_the_format() const;
  // The whole file in save order; records lying one after another in memory go
  // as one piece. False when `sink` refuses a piece.
  bool write_image(ImageSink& sink);
  uint64_t image_size() const;

 private:
  bool parse_records(const uint8_t* bytes, size_t size, size_t& first_record);
  bool parse_blocks(const uint8_t* bytes, size_t size, size_t first_record);
  uint64_t list_end() const;

  std::unique_ptr<uint8_t[]> block_;  // what the file held when it was read
};

}  // namespace kz::pdb
