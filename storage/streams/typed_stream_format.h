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
  Status ReadBoolean(uint8_t& value);
  Status WriteBoolean(uint8_t value);
  Status ReadByte(uint8_t& value);
  Status WriteByte(uint8_t value);
  Status ReadInteger(int16_t& value);
  Status WriteInteger(int16_t value);
  Status ReadLong(int32_t& value);
  Status WriteLong(int32_t value);
  Status ReadSingle(float& value);
  Status WriteSingle(float value);
  Status ReadDouble(double& value);
  Status WriteDouble(double value);
  Status ReadCurrency(int64_t& value);
  Status WriteCurrency(int64_t value);
  Status ReadString(StreamText& value);
  Status WriteString(const StreamText& value);
  Status ReadDateTime(StreamDateTime& value);
  Status WriteDateTime(const StreamDateTime& value);

 private:
  template <typename T, typename Bits>
  Status ReadBits(Status (TypedStreamFormat::*read)(Bits&), T& value);
  template <typename Bits>
  Status ReadUnsigned(Bits& value);
  template <typename Bits>
  Status WriteUnsigned(Bits value);
  Status ReadSplitWords(uint64_t& value);
  Status WriteSplitWords(uint64_t value);
  Status ReadStringUnits(StreamText& value, uint32_t count);
  Status WriteStringUnits(const StreamText& value);
  Status ReadDateTimeFields(StreamDateTime& value);
  Status WriteDateTimeFields(const StreamDateTime& value);

  ByteStream& stream_;
};

}  // namespace kz::streams
