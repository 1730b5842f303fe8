/*
 * Maps the header's fields between host order and fixed big-endian positions in the file. decode()
 * and encode() must use the same offsets, or a database would change when loaded and saved.
 * Neither checks the buffer, so callers provide at least kSize bytes; the last field, two bytes at
 * 76, ends exactly there.
 */
#include "storage/pdb/pdb_header.h"

#include <algorithm>
#include <cstring>

#include "storage/big_endian.h"

namespace kz::pdb {

PdbHeader PdbHeader::decode(const uint8_t* bytes) {
  PdbHeader header;
  std::memcpy(header.name.data(), bytes, kNameSize);
  header.attributes = load_u16(bytes + 32);
  header.version = load_u16(bytes + 34);
  header.creation_date = load_u32(bytes + 36);
  header.modification_date = load_u32(bytes + 40);
  header.backup_date = load_u32(bytes + 44);
  header.modification_number = load_u32(bytes + 48);
  header.app_info_offset = load_u32(bytes + 52);
  header.sort_info_offset = load_u32(bytes + 56);
  header.type = load_u32(bytes + 60);
  header.creator = load_u32(bytes + 64);
  header.unique_id_seed = load_u32(bytes + 68);
  header.next_record_list = load_u32(bytes + 72);
  header.record_count = load_u16(bytes + 76);
  return header;
}

void PdbHeader::encode(uint8_t* bytes) const {
  // Copies all 32 bytes, so whatever follows the NUL survives a load and save.
  std::memcpy(bytes, name.data(), kNameSize);
  store_u16(bytes + 32, attributes);
  store_u16(bytes + 34, version);
  store_u32(bytes + 36, creation_date);
  store_u32(bytes + 40, modification_date);
  store_u32(bytes + 44, backup_date);
  store_u32(bytes + 48, modification_number);
  store_u32(bytes + 52, app_info_offset);
  store_u32(bytes + 56, sort_info_offset);
  store_u32(bytes + 60, type);
  store_u32(bytes + 64, creator);
  store_u32(bytes + 68, unique_id_seed);
  store_u32(bytes + 72, next_record_list);
  store_u16(bytes + 76, record_count);
}

std::string PdbHeader::name_text() const {
  auto end = std::find(name.begin(), name.end(), 0);
  return std::string(name.begin(), end);
}

void PdbHeader::set_name(const std::string& text) {
  // Clearing first leaves nothing of a longer old name behind the new one.
  name.fill(0);
  // The last byte stays zero as the NUL: a 40-character text is cut to 31.
  std::memcpy(name.data(), text.data(), std::min(text.size(), kNameSize - 1));
}

}  // namespace kz::pdb
