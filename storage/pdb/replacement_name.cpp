/*
 * Runs 64-bit FNV-1a over the file number, lowest byte first, and prints the hash as sixteen hex
 * digits; variant 0 adds no suffix, variant 2 ends in "-2.tmp".
 */
#include "storage/pdb/replacement_name.h"

#include <cstdio>

namespace kz::pdb {

namespace {

uint64_t mix(uint64_t hash, uint64_t value) {
  for (int byte = 0; byte < 8; ++byte, value >>= 8) hash = (hash ^ (value & 0xFF)) * 0x100000001B3ull;
  return hash;
}

}  // namespace

std::string replacement_name(uint64_t file, int variant) {
  uint64_t hash = mix(0xCBF29CE484222325ull, file);
  char name[32];
  if (variant == 0)
    std::snprintf(name, sizeof name, "~kz%016llx.tmp", static_cast<unsigned long long>(hash));
  else
    std::snprintf(name, sizeof name, "~kz%016llx-%d.tmp", static_cast<unsigned long long>(hash), variant);
  return name;
}

}  // namespace kz::pdb
