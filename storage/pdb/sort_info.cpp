/*
 * Reads and writes the block that lists the sort fields: a tag at the start, a 16-bit count at
 * offset 16, then one 4-byte entry per field from offset 18, whose first two bytes hold the field
 * number.
 */
#include "storage/pdb/sort_info.h"

#include <cstring>

#include "storage/big_endian.h"

namespace kz::pdb {

namespace {

constexpr char kTag[] = "SORT";
constexpr size_t kFieldsAt = 18;
constexpr size_t kEntrySize = 4;

}  // namespace

bool has_sort_tag(const Chunk& block) { return block.size() >= 4 && std::memcmp(block.data(), kTag, 4) == 0; }

std::optional<std::vector<uint16_t>> parse_sort_info(const Chunk& block, size_t field_count) {
  if (block.size() < kFieldsAt || !has_sort_tag(block)) return std::nullopt;
  size_t count = load_u16(block.data() + 16);
  // Two entries need 18 + 4 * 2 = 26 bytes. An empty list is refused just like a truncated one.
  if (count == 0 || kFieldsAt + kEntrySize * count > block.size()) return std::nullopt;
  std::vector<uint16_t> fields(count);
  for (size_t i = 0; i < count; ++i) {
    fields[i] = load_u16(block.data() + kFieldsAt + kEntrySize * i);
    if (fields[i] >= field_count) return std::nullopt;
  }
  return fields;
}

std::unique_ptr<Chunk> build_sort_info(const std::vector<uint16_t>& fields) {
  auto block = std::make_unique<Chunk>(kEntrySize * fields.size() + 20);
  std::memcpy(block->data(), kTag, 4);
  store_u16(block->data() + 16, static_cast<uint16_t>(fields.size()));
  for (size_t i = 0; i < fields.size(); ++i) store_u16(block->data() + kFieldsAt + kEntrySize * i, fields[i]);
  return block;
}

}  // namespace kz::pdb
