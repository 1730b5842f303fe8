// ReadTable over arbitrary bytes: the first bytes describe the table and the
// version, the rest is the stream. Offsets reach anywhere in the two bases.
#include <cstdint>
#include <vector>

#include "storage/streams/memory_block_stream.h"
#include "storage/streams/typed_table_codec.h"
#include "tests/storage/streams/fake_object_slots.h"

using namespace kz::streams;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const uint32_t count = data[0] % 16;
  const int32_t version = static_cast<int8_t>(data[1]);
  data += 2;
  size -= 2;
  if (size < count * 4u) return 0;
  std::vector<uint8_t> items(data, data + count * 4);
  std::vector<uint8_t> stream_bytes(data + count * 4, data + size);

  // Room for the widest value at the largest offset.
  std::vector<uint8_t> class_memory(0x10000 + 8), local_memory(0x10000 + 8);
  MemoryBlockStream stream(stream_bytes.data(), static_cast<uint32_t>(stream_bytes.size()), BlockAccess::ReadOnly);
  TypedStreamFormat format(stream);
  FakeObjectSlots slots;
  TypedTableCodec codec(format, slots);
  codec.read_table(items.data(), count, {class_memory.data(), local_memory.data()}, version);
  return 0;
}
