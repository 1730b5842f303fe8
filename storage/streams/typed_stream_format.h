/*
 * Declares the value layer of the typed stream engine, which keeps no state beyond a reference to
 * the ByteStream it works on. Public methods come in read and write pairs with the same byte
 * layout, and private templates carry the multi-byte numbers.
 */
#pragma once
// Reads and writes single values of the typed stream format: no tags and no
// padding, every multi-byte number big-endian.
#include <cstdint>

#include "storage/streams/byte_stream.h"
#include "storage/streams/typed_stream_types.h"

namespace kz::streams {

class TypedStreamFormat {
 public:
  explicit TypedStreamFormat(ByteStream& stream) : stream_(stream) {}

  // A Boolean travels as the 8-bit flag: 0xFF true, 0 false.
  Status read_boolean(uint8_t& value);
  Status write_boolean(uint8_t value);
  Status read_byte(uint8_t& value);
  Status write_byte(uint8_t value);
  // This reader and those below it change value only when the whole read succeeds.
  Status read_integer(int16_t& value);
  Status write_integer(int16_t value);
  Status read_long(int32_t& value);
  Status write_long(int32_t value);
  Status read_single(float& value);
  Status write_single(float value);
  Status read_double(double& value);
  Status write_double(double value);
  Status read_currency(int64_t& value);
  Status write_currency(int64_t value);
  // The string and date-time methods replace the stream's own error with kStreamTransferError,
  // while the numeric ones pass it on. read_string can also answer kOutOfMemory.
  Status read_string(StreamText& value);
  Status write_string(const StreamText& value);
  Status read_date_time(StreamDateTime& value);
  Status write_date_time(const StreamDateTime& value);

 private:
  template <typename T, typename Bits>
  Status read_bits(Status (TypedStreamFormat::*read)(Bits&), T& value);
  template <typename Bits>
  Status read_unsigned(Bits& value);
  template <typename Bits>
  Status write_unsigned(Bits value);
  Status read_split_words(uint64_t& value);
  Status write_split_words(uint64_t value);
  Status read_string_units(StreamText& value, uint32_t count);
  Status write_string_units(const StreamText& value);
  Status read_date_time_fields(StreamDateTime& value);
  Status write_date_time_fields(const StreamDateTime& value);

  // Held by reference, so the stream must outlive this object.
  ByteStream& stream_;
};

}  // namespace kz::streams
