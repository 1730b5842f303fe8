/*
 * Checks the stored bytes, the round trips and the failures of TypedStreamFormat over blocks in
 * memory. Encode compares what was written with literal bytes, while the round-trip helpers write
 * a value, seek back to 0 and read it through the same format object. A round trip would also pass
 * if both directions shared a wrong byte order, so the literal images are what pin the layout. The
 * failure tests check the status and that a failed read leaves its output variable as it was.
 */
#include "storage/streams/typed_stream_format.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <vector>

#include "storage/streams/memory_block_stream.h"

namespace kz::streams {
namespace {

using Bytes = std::vector<uint8_t>;

StreamText Narrow(std::u16string units) { return {TextWidth::Narrow, std::move(units)}; }
StreamText Wide(std::u16string units) { return {TextWidth::Wide, std::move(units)}; }

// The 64-byte block has room for the longest image, 28 bytes. Cutting it to the stream position
// makes a write of too few or too many bytes show up as a size mismatch.
Bytes Encode(const std::function<Status(TypedStreamFormat&)>& write) {
  Bytes block(64);
  MemoryBlockStream stream(block.data(), static_cast<uint32_t>(block.size()), BlockAccess::ReadWrite);
  TypedStreamFormat format(stream);
  EXPECT_EQ(write(format), kOk);
  block.resize(stream.position());
  return block;
}

struct ImageCase {
  const char* name;
  std::function<Status(TypedStreamFormat&)> write;
  Bytes image;
};

// Values are stored high byte first, but the two 32-bit halves of a currency or double go low half
// first: 0x0102030405060708 becomes 5 6 7 8 1 2 3 4.
TEST(TypedStreamFormat, WritesTheByteImageOfEachType) {
  // A string starts with a 32-bit header whose top bit marks 16-bit text and whose other bits
  // count the units, without the closing zero unit that follows them. A date-time is seven longs;
  // a default StreamDateTime gives 1899 (0x076B), 12, 30 and four zeros.
  const ImageCase cases[] = {
      {"boolean true", [](auto& f) { return f.write_boolean(0xFF); }, {0xFF}},
      {"byte", [](auto& f) { return f.write_byte(0x7E); }, {0x7E}},
      {"integer -2", [](auto& f) { return f.write_integer(-2); }, {0xFF, 0xFE}},
      {"long 1", [](auto& f) { return f.write_long(1); }, {0, 0, 0, 1}},
      {"single 1.0", [](auto& f) { return f.write_single(1.0f); }, {0x3F, 0x80, 0, 0}},
      {"double 1.0", [](auto& f) { return f.write_double(1.0); }, {0, 0, 0, 0, 0x3F, 0xF0, 0, 0}},
      {"currency", [](auto& f) { return f.write_currency(0x0102030405060708); }, {5, 6, 7, 8, 1, 2, 3, 4}},
      {"empty 8-bit string", [](auto& f) { return f.write_string(Narrow(u"")); }, {0, 0, 0, 0, 0}},
      {"8-bit string", [](auto& f) { return f.write_string(Narrow(u"\u00E9")); }, {0, 0, 0, 1, 0xE9, 0}},
      {"16-bit string A", [](auto& f) { return f.write_string(Wide(u"A")); }, {0x80, 0, 0, 1, 0, 0x41, 0, 0}},
      {"missing date-time",
       [](auto& f) { return f.write_date_time(StreamDateTime{}); },
       {0, 0, 0x07, 0x6B, 0, 0, 0, 12, 0, 0, 0, 30, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
  };
  for (const auto& c : cases) EXPECT_EQ(Encode(c.write), c.image) << c.name;
}

// T is deduced from both member pointers and from the value, so the three must agree exactly. That
// is why the loops below use uint8_t or int16_t variables instead of int.
template <typename T>
void ExpectRoundTrip(Status (TypedStreamFormat::*write)(T), Status (TypedStreamFormat::*read)(T&), T value) {
  Bytes block(64);
  MemoryBlockStream stream(block.data(), static_cast<uint32_t>(block.size()), BlockAccess::ReadWrite);
  TypedStreamFormat format(stream);
  ASSERT_EQ((format.*write)(value), kOk);
  const uint32_t written = stream.position();
  ASSERT_EQ(stream.seek(0), kOk);
  T back{};
  ASSERT_EQ((format.*read)(back), kOk);
  // Reading must consume exactly what writing produced, or the next value in a longer stream would
  // start at the wrong byte.
  EXPECT_EQ(stream.position(), written);
  if constexpr (std::is_floating_point_v<T>) {
    // NaN compares unequal to itself, so the EXPECT_EQ below would fail on a correct result; the
    // payload bits are not compared.
    if (std::isnan(value)) {
      EXPECT_TRUE(std::isnan(back));
      return;
    }
  }
  EXPECT_EQ(back, value);
}

TEST(TypedStreamFormat, NumbersRoundTripAtTheirLimits) {
  using F = TypedStreamFormat;
  // A boolean travels as a whole byte and is not reduced to 0 or 1: 0x80 must come back as 0x80.
  for (uint8_t b : {0x00, 0x01, 0x80, 0xFF}) {
    ExpectRoundTrip(&F::write_boolean, &F::read_boolean, b);
    ExpectRoundTrip(&F::write_byte, &F::read_byte, b);
  }
  for (int16_t v : {int16_t{0}, int16_t{-1}, int16_t{0x1234}, std::numeric_limits<int16_t>::min()})
    ExpectRoundTrip(&F::write_integer, &F::read_integer, v);
  for (int32_t v : {0, -1, 0x12345678, std::numeric_limits<int32_t>::min()})
    ExpectRoundTrip(&F::write_long, &F::read_long, v);
  for (int64_t v : {int64_t{0}, int64_t{-1}, int64_t{0x123456789ABCDEF0}, std::numeric_limits<int64_t>::min()})
    ExpectRoundTrip(&F::write_currency, &F::read_currency, v);
  for (float v : {0.0f, -1.5f, std::numeric_limits<float>::denorm_min(), std::numeric_limits<float>::infinity(),
                  std::numeric_limits<float>::quiet_NaN()})
    ExpectRoundTrip(&F::write_single, &F::read_single, v);
  for (double v : {0.0, -1e300, std::numeric_limits<double>::denorm_min(), -std::numeric_limits<double>::infinity(),
                   std::numeric_limits<double>::quiet_NaN()})
    ExpectRoundTrip(&F::write_double, &F::read_double, v);
}

void ExpectTextRoundTrip(const StreamText& text) {
  // Header, units at their widest and terminator need 4 + 2n + 2 bytes, so this leaves four to
  // spare.
  Bytes block(8 + text.units.size() * 2 + 2);
  MemoryBlockStream stream(block.data(), static_cast<uint32_t>(block.size()), BlockAccess::ReadWrite);
  TypedStreamFormat format(stream);
  ASSERT_EQ(format.write_string(text), kOk);
  ASSERT_EQ(stream.seek(0), kOk);
  StreamText back;
  ASSERT_EQ(format.read_string(back), kOk);
  EXPECT_EQ(back.width, text.width);
  EXPECT_EQ(back.units, text.units);
}

TEST(TypedStreamFormat, StringsKeepTheirWidth) {
  ExpectTextRoundTrip(Narrow(u""));
  ExpectTextRoundTrip(Narrow(u"caf\u00E9 \u00FF"));
  ExpectTextRoundTrip(Wide(u""));
  ExpectTextRoundTrip(Wide(u"\u20AC\uFFFF\u0100x"));
  // The explicit length keeps the zero unit in the middle. Reading must go by the count in the
  // header and not stop at the first zero.
  ExpectTextRoundTrip(Wide(std::u16string(u"a\0b", 3)));
  // Longer than one transfer piece.
  ExpectTextRoundTrip(Narrow(std::u16string(5000, u'n')));
  ExpectTextRoundTrip(Wide(std::u16string(5000, u'\u1234')));
}

TEST(TypedStreamFormat, DateTimesRoundTrip) {
  Bytes block(28);
  MemoryBlockStream stream(block.data(), 28, BlockAccess::ReadWrite);
  TypedStreamFormat format(stream);
  const StreamDateTime date{2024, 2, 29, 23, 59, 58, 999};
  ASSERT_EQ(format.write_date_time(date), kOk);
  ASSERT_EQ(stream.seek(0), kOk);
  StreamDateTime back;
  ASSERT_EQ(format.read_date_time(back), kOk);
  EXPECT_EQ(back, date);
}

struct FailureCase {
  const char* name;
  Bytes stream;
  // 4 means the header stays consumed although the text failed; 0 means that not even the header
  // was taken.
  uint32_t position_after;
};

TEST(TypedStreamFormat, TruncatedStringsAndDateTimesFailWithTheTransferError) {
  // The terminator counts as required data: one narrow unit needs two bytes after the header but
  // finds only 'x', and an empty wide string needs two but finds one. The last case announces 2^31
  // - 1 units with two bytes present and must fail without consuming them.
  const FailureCase strings[] = {
      {"short header", {0, 0}, 0},
      {"no terminator", {0, 0, 0, 1, 'x'}, 4},
      {"half a wide unit", {0x80, 0, 0, 0, 0}, 4},
      {"length near 2^31", {0x7F, 0xFF, 0xFF, 0xFF, 'a', 'b'}, 4},
  };
  for (const auto& c : strings) {
    Bytes bytes = c.stream;
    MemoryBlockStream stream(bytes.data(), static_cast<uint32_t>(bytes.size()), BlockAccess::ReadOnly);
    TypedStreamFormat format(stream);
    StreamText text = Narrow(u"kept");
    EXPECT_EQ(format.read_string(text), kStreamTransferError) << c.name;
    EXPECT_EQ(text.units, u"kept") << c.name;
    EXPECT_EQ(stream.position(), c.position_after) << c.name;
  }
  // Six of the seven longs are present. The year must still be 2000 afterwards, so the fields read
  // before the failure may not reach the caller's date.
  Bytes six_fields(24);
  MemoryBlockStream stream(six_fields.data(), 24, BlockAccess::ReadOnly);
  TypedStreamFormat format(stream);
  StreamDateTime date{2000, 1, 1, 0, 0, 0, 0};
  EXPECT_EQ(format.read_date_time(date), kStreamTransferError);
  EXPECT_EQ(date.year, 2000);
}

// Three bytes are too few for a long. Plain numbers report end of stream here, where strings and
// date-times report a transfer error, and the position does not move.
TEST(TypedStreamFormat, FailuresOfOtherTypesComeFromTheStream) {
  uint8_t block[3] = {};
  MemoryBlockStream stream(block, sizeof block, BlockAccess::ReadOnly);
  TypedStreamFormat format(stream);
  int32_t value = 7;
  EXPECT_EQ(format.read_long(value), kEndOfStreamError);
  EXPECT_EQ(value, 7);
  EXPECT_EQ(stream.position(), 0u);
  EXPECT_EQ(format.write_long(1), kStreamTransferError);
  EXPECT_EQ(format.write_string(Narrow(u"a")), kStreamTransferError);
  EXPECT_EQ(format.write_date_time({}), kStreamTransferError);
}

}  // namespace
}  // namespace kz::streams
