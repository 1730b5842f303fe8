#pragma once
// The floor the engine's file work is measured against: the same bytes moved
// with the platform's plain calls and nothing else.
#include <cstdint>
#include <string>
#include <vector>

namespace kzbench {

// Writes `bytes` as the whole content of `path` (made or emptied first, as a
// plain program writes a file) and returns once they are on the disk; milliseconds.
double plain_write_and_flush_ms(const std::string& path, const std::vector<uint8_t>& bytes);
// Reads the whole of `path` into a buffer made for it; milliseconds.
double plain_read_ms(const std::string& path);

}  // namespace kzbench
