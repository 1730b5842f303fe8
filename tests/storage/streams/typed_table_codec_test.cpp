/*
 * Checks how TypedTableCodec moves values between a stream and two memory bases as directed by a
 * packed item table. Items packs the table, TableFixture owns the memories, the stream and the
 * codec, and the tests then look at memory, slots and stream position. Fixture memory starts as
 * 0xCC, which exposes writes to places that should have been skipped. Strings and date-times are
 * kept in FakeObjectSlots under their target address, not in the memory bytes.
 */
#include "storage/streams/typed_table_codec.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "storage/streams/memory_block_stream.h"
#include "tests/storage/streams/fake_object_slots.h"

namespace kz::streams {
namespace {

using Bytes = std::vector<uint8_t>;

// An item takes four bytes: type, version and a 16-bit offset. The offset is copied in the
// machine's own byte order, unlike the values in the stream, which are high byte first.
Bytes Items(std::initializer_list<TableItem> items) {
  Bytes bytes;
  for (const TableItem& item : items) {
    bytes.push_back(item.type);
    bytes.push_back(item.version);
    uint8_t offset[2];
    std::memcpy(offset, &item.offset, 2);
    bytes.insert(bytes.end(), offset, offset + 2);
  }
  return bytes;
}

template <typename T>
T At(const Bytes& memory, size_t offset) {
  // Copying avoids a cast to T*, which would need an aligned address and break the aliasing rules.
  T value;
  std::memcpy(&value, memory.data() + offset, sizeof value);
  return value;
}

// Memory and stream of one table transfer.
struct TableFixture {
  Bytes class_memory = Bytes(64, 0xCC);
  Bytes local_memory = Bytes(64, 0xCC);
  // Declaration order matters from here on: the stream points into stream_bytes, the format uses
  // the stream, and the codec uses the format and the slots. Growing stream_bytes later could move
  // its storage away from under the stream.
  Bytes stream_bytes;
  MemoryBlockStream stream;
  TypedStreamFormat format{stream};
  FakeObjectSlots slots;
  TypedTableCodec codec{format, slots};

  explicit TableFixture(Bytes bytes, BlockAccess access = BlockAccess::ReadOnly)
      : stream_bytes(std::move(bytes)),
        stream(stream_bytes.data(), static_cast<uint32_t>(stream_bytes.size()), access) {}

  TableBases Bases() { return {class_memory.data(), local_memory.data()}; }
  Status read(const Bytes& items, int32_t version) {
    return codec.read_table(items.data(), static_cast<uint32_t>(items.size() / 4), Bases(), version);
  }
  Status write(const Bytes& items, int32_t version) {
    return codec.write_table(items.data(), static_cast<uint32_t>(items.size() / 4), Bases(), version);
  }
  // Uses count because operator[] would insert an empty text and make later lookups succeed.
  bool HasText(size_t offset) { return slots.texts.count(class_memory.data() + offset) > 0; }
};

// Version 0 applies to every version, a plain n to version n and later, and 128 + n to version n
// alone. Version 2 therefore selects the first two items and version 3 selects all three.
const Bytes kVersionedItems =
    Items({{TST_CLASS_LONG, 0, 0}, {TST_LOCAL_INTEGER, 2, 4}, {TST_CLASS_ISTRING, 128 + 3, 8}});
const Bytes kValues = {0, 0, 0, 7, 0xFF, 0xFE};
const Bytes kTextA = {0x80, 0, 0, 1, 0, 'A', 0, 0};

Bytes Concat(std::initializer_list<Bytes> parts) {
  Bytes all;
  for (const Bytes& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

// The nonzero argument 3 makes the codec expect a leading version long, and the 2 found there
// decides which items are read. The ten bytes end right after the integer, so looking for the
// string would fail.
TEST(TypedTableCodec, StreamOfVersion2SkipsTheItemOfVersion3) {
  TableFixture t(Concat({{0, 0, 0, 2}, kValues}));
  ASSERT_EQ(t.read(kVersionedItems, 3), kOk);
  EXPECT_EQ(At<int32_t>(t.class_memory, 0), 7);
  EXPECT_EQ(At<int16_t>(t.local_memory, 4), -2);
  EXPECT_FALSE(t.HasText(8));
  EXPECT_EQ(At<uint8_t>(t.class_memory, 8), 0xCC);
  EXPECT_TRUE(t.stream.at_end());
}

TEST(TypedTableCodec, StreamOfVersion3ReadsEveryItem) {
  TableFixture t(Concat({{0, 0, 0, 3}, kValues, kTextA}));
  ASSERT_EQ(t.read(kVersionedItems, 3), kOk);
  EXPECT_EQ(At<int32_t>(t.class_memory, 0), 7);
  EXPECT_EQ(At<int16_t>(t.local_memory, 4), -2);
  ASSERT_TRUE(t.HasText(8));
  EXPECT_EQ(t.slots.texts[t.class_memory.data() + 8].units, u"A");
  EXPECT_TRUE(t.stream.at_end());
}

// Version 0 also turns off the filter, so even the item marked 128 + 3 is written. The result is 6
// bytes of numbers and 8 of text.
TEST(TypedTableCodec, VersionZeroMovesEveryItemWithoutAVersionLong) {
  TableFixture t(Bytes(32), BlockAccess::ReadWrite);
  std::memcpy(t.class_memory.data(), "\x07\x00\x00\x00", 4);
  std::memcpy(t.local_memory.data() + 4, "\xFE\xFF", 2);
  t.slots.texts[t.class_memory.data() + 8] = {TextWidth::Wide, u"A"};
  ASSERT_EQ(t.write(kVersionedItems, 0), kOk);
  // Drops the unused tail of the 32 bytes, so the comparison covers the length written as well as
  // the content.
  t.stream_bytes.resize(t.stream.position());
  EXPECT_EQ(t.stream_bytes, Concat({kValues, kTextA}));
}

// Every type over both bases, with a version-specific item of another version in
// the middle that neither side may move.
TEST(TypedTableCodec, EveryTypeRoundTripsThroughATable) {
  // At version 5 the plain versions 1 and 5 and the exact 128 + 5 apply, while 128 + 4 does not.
  // Offset 16 appears twice without conflict, since one item is relative to class memory and the
  // other to local memory.
  const Bytes items = Items({{TST_CLASS_BOOLEAN, 0, 0},
                             {TST_LOCAL_BYTE, 1, 1},
                             {TST_CLASS_CURRENCY, 0, 8},
                             {TST_LOCAL_IDATETIME, 0, 16},
                             {TST_CLASS_LONG, 128 + 4, 60},
                             {TST_CLASS_DOUBLE, 5, 16},
                             {TST_LOCAL_INTEGER, 0, 24},
                             {TST_CLASS_ISTRING, 128 + 5, 32},
                             {TST_LOCAL_LONG, 0, 40},
                             {TST_CLASS_SINGLE, 0, 44}});
  // The table needs 70 bytes, including the version long.
  TableFixture writer(Bytes(128), BlockAccess::ReadWrite);
  Bytes& c = writer.class_memory;
  Bytes& l = writer.local_memory;
  const int64_t currency = -123456789012345;
  const double dbl = -2.5e-10;
  const int16_t integer = -300;
  const int32_t lng = 0x01020304;
  const float single = 3.25f;
  c[0] = 0xFF;
  l[1] = 0x42;
  std::memcpy(&c[8], &currency, 8);
  std::memcpy(&c[16], &dbl, 8);
  std::memcpy(&l[24], &integer, 2);
  std::memcpy(&l[40], &lng, 4);
  std::memcpy(&c[44], &single, 4);
  const StreamDateTime date{1999, 12, 31, 23, 59, 59, 500};
  writer.slots.dates[l.data() + 16] = date;
  writer.slots.texts[c.data() + 32] = {TextWidth::Narrow, u"state"};
  ASSERT_EQ(writer.write(items, 5), kOk);
  writer.stream_bytes.resize(writer.stream.position());

  TableFixture reader(writer.stream_bytes);
  ASSERT_EQ(reader.read(items, 5), kOk);
  EXPECT_TRUE(reader.stream.at_end());
  // Checks the first and last byte of the values wider than one byte, which catches shortened or
  // byte-swapped copies.
  for (size_t offset : {0, 8, 9, 15, 16, 23, 44, 47}) EXPECT_EQ(reader.class_memory[offset], c[offset]) << offset;
  for (size_t offset : {1, 24, 25, 40, 43}) EXPECT_EQ(reader.local_memory[offset], l[offset]) << offset;
  EXPECT_EQ(At<uint32_t>(reader.class_memory, 60), 0xCCCCCCCCu);
  // Slots are keyed by address, so the reader's entries must be found under its own memory, not
  // the writer's.
  EXPECT_EQ(reader.slots.dates[reader.local_memory.data() + 16], date);
  EXPECT_EQ(reader.slots.texts[reader.class_memory.data() + 32].units, u"state");
}

TEST(TypedTableCodec, UnknownTypeStopsTheTableWithNotImplemented) {
  for (uint8_t bad_type : {0, 10, 127, 128 + 10}) {
    // Both good items have their long in the stream. The untouched offset 8 therefore proves that
    // the unknown type ended the table, not a lack of data; the value moved before it stays in
    // place.
    TableFixture t(Bytes{0, 0, 0, 1, 0, 0, 0, 2});
    const Bytes items = Items({{TST_CLASS_LONG, 0, 0}, {bad_type, 0, 4}, {TST_CLASS_LONG, 0, 8}});
    EXPECT_EQ(t.read(items, 0), kNotImplemented) << int(bad_type);
    EXPECT_EQ(At<int32_t>(t.class_memory, 0), 1);
    EXPECT_EQ(At<uint32_t>(t.class_memory, 8), 0xCCCCCCCCu);
  }
}

TEST(TypedTableCodec, FailingValueStopsTheTableWithItsFailure) {
  // The first long leaves two bytes, too few for the second but enough for the byte item. Its
  // target keeping 0xCC shows that nothing after a failure is tried.
  TableFixture t(Bytes{0, 0, 0, 1, 0, 0});
  const Bytes items = Items({{TST_CLASS_LONG, 0, 0}, {TST_CLASS_LONG, 0, 4}, {TST_CLASS_BYTE, 0, 8}});
  EXPECT_EQ(t.read(items, 0), kEndOfStreamError);
  EXPECT_EQ(At<int32_t>(t.class_memory, 0), 1);
  EXPECT_EQ(At<uint32_t>(t.class_memory, 4), 0xCCCCCCCCu);
  EXPECT_EQ(t.class_memory[8], 0xCC);

  TableFixture missing_version(Bytes{0, 0});
  EXPECT_EQ(missing_version.read(items, 1), kEndOfStreamError);
}

TEST(TypedTableCodec, MissingAddressesFailWithNullPointer) {
  TableFixture t(Bytes{0, 0, 0, 1});
  EXPECT_EQ(t.codec.read_table(nullptr, 1, t.Bases(), 0), kNullPointer);
  const Bytes local_item = Items({{TST_LOCAL_LONG, 0, 0}});
  // A null local base fails as soon as a local item needs it, before any stream byte is consumed.
  // With a count of 0, as below, neither table nor bases are needed.
  EXPECT_EQ(t.codec.read_table(local_item.data(), 1, {t.class_memory.data(), nullptr}, 0), kNullPointer);
  EXPECT_EQ(t.stream.position(), 0u);
  EXPECT_EQ(t.codec.read_table(nullptr, 0, {nullptr, nullptr}, 0), kOk);
}

}  // namespace
}  // namespace kz::streams
