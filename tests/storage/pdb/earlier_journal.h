#pragma once
// The journal that earlier versions wrote beside "<database>.kzsave" and that
// their next open wrote over the database: the image, then its size, its CRC-32
// and a mark. Header-only, for the native tests and those under Wine alike.
#include <cstdint>
#include <cstring>
#include <vector>

#include "storage/big_endian.h"

namespace kz::pdb::testing {

inline std::vector<uint8_t> earlier_journal(std::vector<uint8_t> image) {
  uint32_t crc = 0xFFFFFFFFu;
  for (uint8_t byte : image) {
    crc ^= byte;
    for (int bit = 0; bit < 8; ++bit) crc = (crc & 1) ? 0xEDB88320u ^ (crc >> 1) : crc >> 1;
  }
  uint8_t trailer[20];
  store_u64(trailer, image.size());
  store_u32(trailer + 8, crc ^ 0xFFFFFFFFu);
  std::memcpy(trailer + 12, "KZSAVED1", 8);
  image.insert(image.end(), trailer, trailer + sizeof trailer);
  return image;
}

}  // namespace kz::pdb::testing
