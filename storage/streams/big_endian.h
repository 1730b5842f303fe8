/*
 * Stores and loads unsigned integers most significant byte first, working byte by byte so that
 * neither the processor's byte order nor the alignment of the address matters. A uint16_t of
 * 0x1234 becomes 12 34.
 */
#pragma once
// Byte order of the typed stream format.
#include <cstddef>
#include <cstdint>
#include <type_traits>

namespace kz::streams {

template <typename T>
void StoreBigEndian(uint8_t* at, T value) {
  static_assert(std::is_unsigned_v<T>);
  uint64_t rest = value;
  // Fills from the last byte backwards, taking the lowest eight bits each time.
  for (size_t i = sizeof(T); i-- > 0; rest >>= 8) at[i] = static_cast<uint8_t>(rest);
}

template <typename T>
T LoadBigEndian(const uint8_t* at) {
  static_assert(std::is_unsigned_v<T>);
  uint64_t value = 0;
  for (size_t i = 0; i < sizeof(T); ++i) value = value << 8 | at[i];
  return static_cast<T>(value);
}

}  // namespace kz::streams
