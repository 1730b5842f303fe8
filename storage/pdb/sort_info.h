#pragma once
// The "SORT" block: which fields the records are ordered by.
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "storage/pdb/chunk.h"

namespace kz::pdb {

bool has_sort_tag(const Chunk& block);
// The sort fields listed in a stored block; nothing when the block is not a sort
// block or names a field outside the schema.
std::optional<std::vector<uint16_t>> parse_sort_info(const Chunk& block, size_t field_count);
std::unique_ptr<Chunk> build_sort_info(const std::vector<uint16_t>& fields);

}  // namespace kz::pdb
