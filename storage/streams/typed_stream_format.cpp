/*
 * Turns single values into big-endian bytes on a ByteStream and back. Numbers wider than a byte
 * funnel through read_unsigned and write_unsigned, with bit_cast changing between signed or
 * floating types and unsigned ones of equal size. Strings and date-times build on these: a length
 * header followed by characters, or seven longs. The bytes do not say what they hold, so a reader
 * must ask for the same types in the same order as the writer.
 */
#include "storage/streams/typed_stream_format.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "storage/big_endian.h"

namespace kz::streams {
namespace {

// The top bit of a string header marks wide text, and the low 31 bits hold the length without the
// NUL: three wide units give 0x80000003, three narrow ones 0x00000003.
constexpr uint32_t kWideTextFlag = 0x80000000u;
constexpr uint32_t kMaxTextLength = 0x7FFFFFFFu;
// Text moves in bounded pieces so that a corrupt length fails at the end of the
// stream instead of allocating the length up front.
constexpr uint32_t kTextChunkBytes = 4096;

// Its own inverse, so reading and writing share it. A currency of 1 is held as 10000, or 0x2710;
// swapped it is 0x0000271000000000 and goes out as 00 00 27 10 00 00 00 00.
uint64_t swap_words(uint64_t value) { return value << 32 | value >> 32; }

uint32_t bytes_per_unit(TextWidth width) { return width == TextWidth::Wide ? 2 : 1; }

template <typename To, typename From>
To bit_cast(From from) {
  static_assert(sizeof(To) == sizeof(From));
  To to;
  // Copies the bit pattern without breaking the aliasing rules; a value cast would turn 1.5f into
  // 1 instead of 0x3FC00000.
  std::memcpy(&to, &from, sizeof to);
  return to;
}

// Appends to out, so successive chunks join up. Narrow bytes are zero-extended: 0xE9 becomes
// 0x00E9.
void decode_units(const uint8_t* bytes, uint32_t count, TextWidth width, std::u16string& out) {
  for (uint32_t i = 0; i < count; ++i)
    out.push_back(width == TextWidth::Wide ? load_big_endian<uint16_t>(bytes + 2 * i) : bytes[i]);
}

// Narrow text keeps only the low byte of each unit.
void encode_units(const char16_t* units, uint32_t count, TextWidth width, uint8_t* bytes) {
  for (uint32_t i = 0; i < count; ++i) {
    if (width == TextWidth::Wide)
      store_big_endian<uint16_t>(bytes + 2 * i, units[i]);
    else
      bytes[i] = static_cast<uint8_t>(units[i]);
  }
}

}  // namespace

Status TypedStreamFormat::read_boolean(uint8_t& value) { return read_byte(value); }
Status TypedStreamFormat::write_boolean(uint8_t value) { return write_byte(value); }

Status TypedStreamFormat::read_byte(uint8_t& value) { return stream_.read(&value, 1); }
Status TypedStreamFormat::write_byte(uint8_t value) { return stream_.write(&value, 1); }

template <typename Bits>
Status TypedStreamFormat::read_unsigned(Bits& value) {
  uint8_t bytes[sizeof(Bits)];
  Status status = stream_.read(bytes, sizeof bytes);
  if (!failed(status)) value = load_big_endian<Bits>(bytes);
  return status;
}

template <typename Bits>
Status TypedStreamFormat::write_unsigned(Bits value) {
  uint8_t bytes[sizeof(Bits)];
  store_big_endian(bytes, value);
  return stream_.write(bytes, sizeof bytes);
}

// Eight-byte values travel as two big-endian words, the less significant first.
Status TypedStreamFormat::read_split_words(uint64_t& value) {
  Status status = read_unsigned(value);
  if (!failed(status)) value = swap_words(value);
  return status;
}

Status TypedStreamFormat::write_split_words(uint64_t value) { return write_unsigned(swap_words(value)); }

// The value changes only when the read succeeds.
template <typename T, typename Bits>
Status TypedStreamFormat::read_bits(Status (TypedStreamFormat::*read)(Bits&), T& value) {
  // The member pointer picks the layout: read_unsigned for two and four bytes, read_split_words
  // for eight.
  Bits bits{};
  Status status = (this->*read)(bits);
  if (!failed(status)) value = bit_cast<T>(bits);
  return status;
}

Status TypedStreamFormat::read_integer(int16_t& value) {
  return read_bits(&TypedStreamFormat::read_unsigned<uint16_t>, value);
}
Status TypedStreamFormat::write_integer(int16_t value) { return write_unsigned(bit_cast<uint16_t>(value)); }
Status TypedStreamFormat::read_long(int32_t& value) {
  return read_bits(&TypedStreamFormat::read_unsigned<uint32_t>, value);
}
Status TypedStreamFormat::write_long(int32_t value) { return write_unsigned(bit_cast<uint32_t>(value)); }
Status TypedStreamFormat::read_single(float& value) {
  return read_bits(&TypedStreamFormat::read_unsigned<uint32_t>, value);
}
Status TypedStreamFormat::write_single(float value) { return write_unsigned(bit_cast<uint32_t>(value)); }
Status TypedStreamFormat::read_double(double& value) { return read_bits(&TypedStreamFormat::read_split_words, value); }
Status TypedStreamFormat::write_double(double value) { return write_split_words(bit_cast<uint64_t>(value)); }
Status TypedStreamFormat::read_currency(int64_t& value) {
  return read_bits(&TypedStreamFormat::read_split_words, value);
}
Status TypedStreamFormat::write_currency(int64_t value) { return write_split_words(bit_cast<uint64_t>(value)); }

Status TypedStreamFormat::read_string(StreamText& value) {
  uint32_t header = 0;
  if (failed(read_unsigned(header))) return kStreamTransferError;
  // Characters collect in a local, so a failure part-way leaves the caller's value as it was.
  StreamText text;
  text.width = (header & kWideTextFlag) ? TextWidth::Wide : TextWidth::Narrow;
  // The stored characters include the terminating NUL, which the text drops.
  Status status = read_string_units(text, (header & kMaxTextLength) + 1);
  if (failed(status)) return status;
  // The count read was the length plus one, so there is a unit to remove even for empty text.
  text.units.pop_back();
  value = std::move(text);
  return kOk;
}

Status TypedStreamFormat::read_string_units(StreamText& value, uint32_t count) {
  const uint32_t unit_bytes = bytes_per_unit(value.width);
  uint8_t chunk[kTextChunkBytes];
  try {
    while (count > 0) {
      // One chunk holds 4096 narrow or 2048 wide units. Wide text of length 3000 has 3001 units to
      // read: 2048, then 953.
      const uint32_t units = std::min(count, kTextChunkBytes / unit_bytes);
      if (failed(stream_.read(chunk, units * unit_bytes))) return kStreamTransferError;
      decode_units(chunk, units, value.width, value.units);
      count -= units;
    }
  } catch (const std::bad_alloc&) {
    // Running out of memory keeps its own code, apart from the stream's transfer error, and
    // bad_alloc does not reach the caller.
    return kOutOfMemory;
  }
  return kOk;
}

Status TypedStreamFormat::write_string(const StreamText& value) {
  // A greater length would run into the width flag in bit 31.
  if (value.units.size() > kMaxTextLength) return kStreamTransferError;
  uint32_t header = static_cast<uint32_t>(value.units.size());
  if (value.width == TextWidth::Wide) header |= kWideTextFlag;
  if (failed(write_unsigned(header))) return kStreamTransferError;
  return write_string_units(value);
}

Status TypedStreamFormat::write_string_units(const StreamText& value) {
  const uint32_t unit_bytes = bytes_per_unit(value.width);
  // c_str() supplies the terminating NUL as the last unit.
  const char16_t* units = value.units.c_str();
  // The sum fits in 32 bits because write_string has limited the size to 0x7FFFFFFF.
  uint32_t count = static_cast<uint32_t>(value.units.size()) + 1;
  uint8_t chunk[kTextChunkBytes];
  while (count > 0) {
    const uint32_t piece = std::min(count, kTextChunkBytes / unit_bytes);
    encode_units(units, piece, value.width, chunk);
    if (failed(stream_.write(chunk, piece * unit_bytes))) return kStreamTransferError;
    units += piece;
    count -= piece;
  }
  return kOk;
}

Status TypedStreamFormat::read_date_time(StreamDateTime& value) {
  StreamDateTime read;
  // Reading into a local keeps a half-read date out of value. Whichever field fails, the answer is
  // kStreamTransferError.
  if (failed(read_date_time_fields(read))) return kStreamTransferError;
  value = read;
  return kOk;
}

Status TypedStreamFormat::read_date_time_fields(StreamDateTime& value) {
  // The list order is the stored order, seven longs or 28 bytes in all. It must match
  // write_date_time_fields, since nothing in the bytes names a field.
  for (int32_t* field :
       {&value.year, &value.month, &value.day, &value.hour, &value.minute, &value.second, &value.millisecond}) {
    Status status = read_long(*field);
    if (failed(status)) return status;
  }
  return kOk;
}

Status TypedStreamFormat::write_date_time(const StreamDateTime& value) {
  return failed(write_date_time_fields(value)) ? kStreamTransferError : kOk;
}

Status TypedStreamFormat::write_date_time_fields(const StreamDateTime& value) {
  // The first failure stops the loop, when earlier fields have already gone to the stream. The
  // default year 1899 starts the record as 00 00 07 6B.
  for (int32_t field :
       {value.year, value.month, value.day, value.hour, value.minute, value.second, value.millisecond}) {
    Status status = write_long(field);
    if (failed(status)) return status;
  }
  return kOk;
}

}  // namespace kz::streams
