#pragma once
// How a program that knows only the file format, nothing of this engine, reads
// a database from the bytes on the disk: the first field (a long) of every
// record. Header-only, for the native tests and those under Wine alike.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "storage/big_endian.h"

namespace kz::pdb::testing {

// Nothing when the bytes are no whole database.
inline std::optional<std::vector<int32_t>> outside_values(const std::vector<uint8_t>& bytes) {
  constexpr size_t kHeader = 78, kEntry = 8;
  if (bytes.size() < kHeader) return std::nullopt;
  size_t count = load_u16(bytes.data() + 76);
  size_t list_end = kHeader + kEntry * count;
  if (list_end > bytes.size()) return std::nullopt;
  std::vector<int32_t> values;
  for (size_t i = 0; i < count; ++i) {
    size_t offset = load_u32(bytes.data() + kHeader + kEntry * i);
    size_t end = i + 1 < count ? load_u32(bytes.data() + kHeader + kEntry * (i + 1)) : bytes.size();
    if (offset < list_end || end > bytes.size() || end < offset + 4) return std::nullopt;
    values.push_back(static_cast<int32_t>(load_u32(bytes.data() + offset)));
  }
  return values;
}

// The value every one of `records` records holds; nothing when the bytes are
// torn or mixed from two saves.
inline std::optional<int32_t> outside_counter(const std::vector<uint8_t>& bytes, size_t records) {
  auto values = outside_values(bytes);
  if (!values || values->size() != records) return std::nullopt;
  for (int32_t value : *values)
    if (value != values->front()) return std::nullopt;
  return values->front();
}

}  // namespace kz::pdb::testing
