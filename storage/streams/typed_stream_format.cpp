#include "storage/streams/typed_stream_format.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "storage/streams/big_endian.h"

namespace kz::streams {
namespace {

constexpr uint32_t kWideTextFlag = 0x80000000u;
constexpr uint32_t kMaxTextLength = 0x7FFFFFFFu;
// Text moves in bounded pieces so that a corrupt length fails at the end of the
// stream instead of allocating the length up front.
constexpr uint32_t kTextChunkBytes = 4096;

uint64_t SwapWords(uint64_t value) { return value << 32 | value >> 32; }

uint32_t UnitBytes(TextWidth width) { return width == TextWidth::Wide ? 2 : 1; }

template <typename To, typename From>
To BitCast(From from) {
  static_assert(sizeof(To) == sizeof(From));
  To to;
  std::memcpy(&to, &from, sizeof to);
  return to;
}

void DecodeUnits(const uint8_t* bytes, uint32_t count, TextWidth width, std::u16string& out) {
  for (uint32_t i = 0; i < count; ++i)
    out.push_back(width == TextWidth::Wide ? LoadBigEndian<uint16_t>(bytes + 2 * i) : bytes[i]);
}

// Narrow text keeps only the low byte of each unit.
void EncodeUnits(const char16_t* units, uint32_t count, TextWidth width, uint8_t* bytes) {
  for (uint32_t i = 0; i < count; ++i) {
    if (width == TextWidth::Wide)
      StoreBigEndian<uint16_t>(bytes + 2 * i, units[i]);
    else
      bytes[i] = static_cast<uint8_t>(units[i]);
  }
}

}  // namespace

Status TypedStreamFormat::ReadBoolean(uint8_t& value) { return ReadByte(value); }
Status TypedStreamFormat::WriteBoolean(uint8_t value) { return WriteByte(value); }

Status TypedStreamFormat::ReadByte(uint8_t& value) { return stream_.Read(&value, 1); }
Status TypedStreamFormat::WriteByte(uint8_t value) { return stream_.Write(&value, 1); }

template <typename Bits>
Status TypedStreamFormat::ReadUnsigned(Bits& value) {
  uint8_t bytes[sizeof(Bits)];
  Status status = stream_.Read(bytes, sizeof bytes);
  if (!Failed(status)) value = LoadBigEndian<Bits>(bytes);
  return status;
}

template <typename Bits>
Status TypedStreamFormat::WriteUnsigned(Bits value) {
  uint8_t bytes[sizeof(Bits)];
  StoreBigEndian(bytes, value);
  return stream_.Write(bytes, sizeof bytes);
}

// Eight-byte values travel as two big-endian words, the less significant first.
Status TypedStreamFormat::ReadSplitWords(uint64_t& value) {
  Status status = ReadUnsigned(value);
  if (!Failed(status)) value = SwapWords(value);
  return status;
}

Status TypedStreamFormat::WriteSplitWords(uint64_t value) { return WriteUnsigned(SwapWords(value)); }

// The value changes only when the read succeeds.
template <typename T, typename Bits>
Status TypedStreamFormat::ReadBits(Status (TypedStreamFormat::*read)(Bits&), T& value) {
  Bits bits{};
  Status status = (this->*read)(bits);
  if (!Failed(status)) value = BitCast<T>(bits);
  return status;
}

Status TypedStreamFormat::ReadInteger(int16_t& value) {
  return ReadBits(&TypedStreamFormat::ReadUnsigned<uint16_t>, value);
}
Status TypedStreamFormat::WriteInteger(int16_t value) { return WriteUnsigned(BitCast<uint16_t>(value)); }
Status TypedStreamFormat::ReadLong(int32_t& value) {
  return ReadBits(&TypedStreamFormat::ReadUnsigned<uint32_t>, value);
}
Status TypedStreamFormat::WriteLong(int32_t value) { return WriteUnsigned(BitCast<uint32_t>(value)); }
Status TypedStreamFormat::ReadSingle(float& value) {
  return ReadBits(&TypedStreamFormat::ReadUnsigned<uint32_t>, value);
}
Status TypedStreamFormat::WriteSingle(float value) { return WriteUnsigned(BitCast<uint32_t>(value)); }
Status TypedStreamFormat::ReadDouble(double& value) {
  return ReadBits(&TypedStreamFormat::ReadSplitWords, value);
}
Status TypedStreamFormat::WriteDouble(double value) { return WriteSplitWords(BitCast<uint64_t>(value)); }
Status TypedStreamFormat::ReadCurrency(int64_t& value) {
  return ReadBits(&TypedStreamFormat::ReadSplitWords, value);
}
Status TypedStreamFormat::WriteCurrency(int64_t value) { return WriteSplitWords(BitCast<uint64_t>(value)); }

Status TypedStreamFormat::ReadString(StreamText& value) {
  uint32_t header = 0;
  if (Failed(ReadUnsigned(header))) return kStreamTransferError;
  StreamText text;
  text.width = (header & kWideTextFlag) ? TextWidth::Wide : TextWidth::Narrow;
  // The stored characters include the terminating NUL, which the text drops.
  Status status = ReadStringUnits(text, (header & kMaxTextLength) + 1);
  if (Failed(status)) return status;
  text.units.pop_back();
  value = std::move(text);
  return kOk;
}

Status TypedStreamFormat::ReadStringUnits(StreamText& value, uint32_t count) {
  const uint32_t unit_bytes = UnitBytes(value.width);
  uint8_t chunk[kTextChunkBytes];
  try {
    while (count > 0) {
      const uint32_t units = std::min(count, kTextChunkBytes / unit_bytes);
      if (Failed(stream_.Read(chunk, units * unit_bytes))) return kStreamTransferError;
      DecodeUnits(chunk, units, value.width, value.units);
      count -= units;
    }
  } catch (const std::bad_alloc&) {
    return kOutOfMemory;
  }
  return kOk;
}

Status TypedStreamFormat::WriteString(const StreamText& value) {
  if (value.units.size() > kMaxTextLength) return kStreamTransferError;
  uint32_t header = static_cast<uint32_t>(value.units.size());
  if (value.width == TextWidth::Wide) header |= kWideTextFlag;
  if (Failed(WriteUnsigned(header))) return kStreamTransferError;
  return WriteStringUnits(value);
}

Status TypedStreamFormat::WriteStringUnits(const StreamText& value) {
  const uint32_t unit_bytes = UnitBytes(value.width);
  // c_str() supplies the terminating NUL as the last unit.
  const char16_t* units = value.units.c_str();
  uint32_t count = static_cast<uint32_t>(value.units.size()) + 1;
  uint8_t chunk[kTextChunkBytes];
  while (count > 0) {
    const uint32_t piece = std::min(count, kTextChunkBytes / unit_bytes);
    EncodeUnits(units, piece, value.width, chunk);
    if (Failed(stream_.Write(chunk, piece * unit_bytes))) return kStreamTransferError;
    units += piece;
    count -= piece;
  }
  return kOk;
}

Status TypedStreamFormat::ReadDateTime(StreamDateTime& value) {
  StreamDateTime read;
  if (Failed(ReadDateTimeFields(read))) return kStreamTransferError;
  value = read;
  return kOk;
}

Status TypedStreamFormat::ReadDateTimeFields(StreamDateTime& value) {
  for (int32_t* field : {&value.year, &value.month, &value.day, &value.hour, &value.minute,
                         &value.second, &value.millisecond}) {
    Status status = ReadLong(*field);
    if (Failed(status)) return status;
  }
  return kOk;
}

Status TypedStreamFormat::WriteDateTime(const StreamDateTime& value) {
  return Failed(WriteDateTimeFields(value)) ? kStreamTransferError : kOk;
}

Status TypedStreamFormat::WriteDateTimeFields(const StreamDateTime& value) {
  for (int32_t field : {value.year, value.month, value.day, value.hour, value.minute, value.second,
                        value.millisecond}) {
    Status status = WriteLong(field);
    if (Failed(status)) return status;
  }
  return kOk;
}

}  // namespace kz::streams
