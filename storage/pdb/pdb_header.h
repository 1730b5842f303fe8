#pragma once
// The 78-byte header at the start of every database file, in host order.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

namespace kz::pdb {

struct PdbHeader {
  static constexpr size_t kSize = 78;
  static constexpr size_t kNameSize = 32;

  // Kept as stored: bytes after the name's NUL are not always zero in real files.
  std::array<uint8_t, kNameSize> name{};
  uint16_t attributes = 0;
  uint16_t version = 0;
  uint32_t creation_date = 0;
  uint32_t modification_date = 0;
  uint32_t backup_date = 0;
  uint32_t modification_number = 0;
  uint32_t app_info_offset = 0;
  uint32_t sort_info_offset = 0;
  uint32_t type = 0;
  uint32_t creator = 0;
  uint32_t unique_id_seed = 0;
  uint32_t next_record_list = 0;
  uint16_t record_count = 0;

  static PdbHeader decode(const uint8_t* bytes);
  void encode(uint8_t* bytes) const;
  // The name up to its NUL (all 32 bytes when there is none).
  std::string name_text() const;
  void set_name(const std::string& text);
};

// "DATA" -> 0x44415441.
constexpr uint32_t four_char_code(const char (&text)[5]) {
  return static_cast<uint32_t>(static_cast<uint8_t>(text[0])) << 24 |
         static_cast<uint32_t>(static_cast<uint8_t>(text[1])) << 16 |
         static_cast<uint32_t>(static_cast<uint8_t>(text[2])) << 8 | static_cast<uint8_t>(text[3]);
}

}  // namespace kz::pdb
