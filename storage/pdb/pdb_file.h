#pragma once
// One database held wholly in memory: header, info blocks and record entries.
// Files not made here are untrusted: parse() checks every offset and size
// against the file and refuses anything that does not fit.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "storage/pdb/chunk.h"
#include "storage/pdb/pdb_header.h"

namespace kz::pdb {

struct RecordEntry {
  uint8_t attributes = 0;
  uint32_t unique_id = 0;       // 24 bits in the file
  std::unique_ptr<Chunk> data;  // none for an empty or erased record
};

class PdbFile {
 public:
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

  // The whole file in save order; false when it exceeds the format's limits
  // or memory runs out.
  bool build_image(std::vector<uint8_t>& image);
  uint64_t image_size() const;

 private:
  bool parse_records(const uint8_t* bytes, size_t size, std::vector<uint32_t>& offsets);
  bool parse_blocks(const uint8_t* bytes, size_t size, size_t first_record);
  uint64_t list_end() const;
  std::vector<uint32_t> assign_offsets();
};

}  // namespace kz::pdb
