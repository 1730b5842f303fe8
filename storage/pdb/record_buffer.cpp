/*
 * Places each schema field in the caller's structure: a member starts at the next multiple of its
 * alignment, and the total is rounded up to the largest alignment used, so structures can lie one
 * after another in an array.
 */
#include "storage/pdb/record_buffer.h"

#include <algorithm>

#include "storage/pdb/field_codec.h"

namespace kz::pdb {

namespace {

struct Member {
  size_t size;
  size_t alignment;
};

Member member_of(uint16_t type, BufferLayout layout) {
  bool desktop = layout == BufferLayout::Desktop;
  switch (type) {
    case KZ_PDB_BYTE_FIELD: return {1, 1};
    case KZ_PDB_INTEGER_FIELD: return {2, 2};
    case KZ_PDB_BOOLEAN_FIELD: return desktop ? Member{2, 2} : Member{1, 1};
    case KZ_PDB_DATE_FIELD: return {desktop ? 8u : 4u, 4};
    case KZ_PDB_DOUBLE_FIELD:
    case KZ_PDB_CURRENCY_FIELD: return {8, 4};
    default: return {4, 4};  // long, single, string reference
  }
}

size_t align(size_t offset, size_t alignment) { return (offset + alignment - 1) / alignment * alignment; }

}  // namespace

bool RecordBufferLayout::compute(const Schema& schema, BufferLayout layout, RecordBufferLayout& result) {
  result.offsets_.clear();
  size_t offset = 0;
  size_t largest = 1;
  for (size_t i = 0; i < schema.field_count(); ++i) {
    uint16_t type = schema.field(i).type;
    // On failure the result holds the offsets placed so far and its earlier size.
    if (!is_valid_field_type(type)) return false;
    Member member = member_of(type, layout);
    // Byte, Double, Byte gives offsets 0, 4 and 12; the 13 bytes used are then rounded up to a
    // size of 16.
    offset = align(offset, member.alignment);
    result.offsets_.push_back(offset);
    offset += member.size;
    largest = std::max(largest, member.alignment);
  }
  result.size_ = align(offset, largest);
  return true;
}

}  // namespace kz::pdb
