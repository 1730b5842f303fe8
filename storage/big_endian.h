#pragma once
// Big-endian numbers of the storage formats: database files, their schemas and
// records, and typed streams.
#include <cstddef>
#include <cstdint>
#include <type_traits>

namespace kz {

// The low `bytes` bytes of an unsigned value, most significant first.
template <typename T>
T load_big_endian(const uint8_t* at, size_t bytes = sizeof(T)) {
  static_assert(std::is_unsigned_v<T>);
  uint64_t value = 0;
  for (size_t i = 0; i < bytes; ++i) value = value << 8 | at[i];
  return static_cast<T>(value);
}

template <typename T>
void store_big_endian(uint8_t* at, T value, size_t bytes = sizeof(T)) {
  static_assert(std::is_unsigned_v<T>);
  uint64_t rest = value;
  for (size_t i = bytes; i-- > 0; rest >>= 8) at[i] = static_cast<uint8_t>(rest);
}

inline uint16_t load_u16(const uint8_t* at) { return load_big_endian<uint16_t>(at); }
inline uint32_t load_u24(const uint8_t* at) { return load_big_endian<uint32_t>(at, 3); }
inline uint32_t load_u32(const uint8_t* at) { return load_big_endian<uint32_t>(at); }
inline uint64_t load_u64(const uint8_t* at) { return load_big_endian<uint64_t>(at); }
inline void store_u16(uint8_t* at, uint16_t value) { store_big_endian(at, value); }
inline void store_u24(uint8_t* at, uint32_t value) { store_big_endian(at, value, 3); }
inline void store_u32(uint8_t* at, uint32_t value) { store_big_endian(at, value); }
inline void store_u64(uint8_t* at, uint64_t value) { store_big_endian(at, value); }

}  // namespace kz
