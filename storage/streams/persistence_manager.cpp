/*
 * Wraps a caller's memory block in a new CBufferStream, after checking the result pointer, the
 * size and the address in that order.
 */
#include "storage/streams/persistence_manager.h"

#include "storage/streams/buffer_stream.h"
#include "storage/streams/stream_answers.h"

namespace kz {

// On this desktop host inBuf is always the data's own address.
STDMETHODIMP CPersistenceManager::CreateStreamFromBuffer(long inBuf, long Size, VARIANT_BOOL ReadOnly,
                                                         IBasicStream** result) {
  if (!result) return E_POINTER;
  *result = nullptr;
  // Negative sizes must stop here, since the cast below would turn -1 into 4294967295.
  if (Size < 0) return E_INVALIDARG;
  // A null address is accepted when the size is 0.
  if (!inBuf && Size > 0) return E_POINTER;
  const auto access = ReadOnly ? streams::BlockAccess::ReadOnly : streams::BlockAccess::ReadWrite;
  return create_object<CBufferStream>(module(), nullptr, IID_IBasicStream, reinterpret_cast<void**>(result),
                                      static_cast<uint8_t*>(address_of(inBuf)), static_cast<uint32_t>(Size), access);
}

}  // namespace kz
