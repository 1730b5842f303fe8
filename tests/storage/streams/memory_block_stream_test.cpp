/*
 * Checks a stream over a fixed block of caller memory: transfers happen whole or not at all, and a
 * refused one moves neither the position nor any byte. Each test builds its own stream on a small
 * local block.
 */
#include "storage/streams/memory_block_stream.h"

#include <gtest/gtest.h>

#include <vector>

namespace kz::streams {
namespace {

TEST(MemoryBlockStream, ReadPastTheEndFailsAndKeepsThePosition) {
  uint8_t block[3] = {1, 2, 3};
  MemoryBlockStream stream(block, sizeof block, BlockAccess::ReadOnly);
  uint8_t out[4] = {};
  EXPECT_EQ(stream.read(out, 4), kEndOfStreamError);
  EXPECT_EQ(stream.position(), 0u);
  EXPECT_EQ(stream.read(out, 3), kOk);
  EXPECT_EQ(out[2], 3);
  EXPECT_TRUE(stream.at_end());
  // At the end even a read of zero bytes fails, so an empty transfer does not count as success
  // there.
  EXPECT_EQ(stream.read(out, 0), kEndOfStreamError);
}

TEST(MemoryBlockStream, WritePastTheEndTouchesNothing) {
  // The stream is given three of the four bytes; 0xAA lies just behind its block and shows any
  // write that runs over.
  std::vector<uint8_t> memory = {0, 0, 0, 0xAA};
  MemoryBlockStream stream(memory.data(), 3, BlockAccess::ReadWrite);
  const uint8_t data[4] = {1, 2, 3, 4};
  ASSERT_EQ(stream.seek(1), kOk);
  // From position 1 two bytes remain, so a write of three is refused whole and not cut to fit.
  EXPECT_EQ(stream.write(data, 3), kEndOfStreamError);
  EXPECT_EQ(memory, (std::vector<uint8_t>{0, 0, 0, 0xAA}));
  EXPECT_EQ(stream.position(), 1u);
  EXPECT_EQ(stream.write(data, 2), kOk);
  EXPECT_EQ(memory, (std::vector<uint8_t>{0, 1, 2, 0xAA}));
  EXPECT_EQ(stream.write(data, 0), kEndOfStreamError);
}

TEST(MemoryBlockStream, ReadOnlyBlockRefusesWrites) {
  uint8_t block[4] = {};
  MemoryBlockStream stream(block, sizeof block, BlockAccess::ReadOnly);
  EXPECT_EQ(stream.write("x", 1), kStreamTransferError);
  EXPECT_EQ(stream.position(), 0u);
  EXPECT_EQ(block[0], 0);
}

TEST(MemoryBlockStream, SeekStaysInsideTheBlock) {
  uint8_t block[4] = {};
  MemoryBlockStream stream(block, sizeof block, BlockAccess::ReadWrite);
  EXPECT_EQ(stream.seek(-1), kInvalidArgument);
  // Position 4, the size of the block, is allowed and means the end; 5 is already outside.
  EXPECT_EQ(stream.seek(5), kInvalidArgument);
  EXPECT_EQ(stream.seek(4), kOk);
  EXPECT_TRUE(stream.at_end());
  EXPECT_EQ(stream.seek(0), kOk);
  EXPECT_FALSE(stream.at_end());
}

}  // namespace
}  // namespace kz::streams
