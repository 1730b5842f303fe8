/*
 * Joins the COM shape from BasicStreamObject with the bounds-checked position of
 * MemoryBlockStream. The object holds no state beyond that block.
 */
#pragma once
// A stream over a block of the caller's memory, fixed in size at creation.
#include <windows.h>

#include "kzcore.h"
#include "storage/streams/basic_stream_object.h"
#include "storage/streams/memory_block_stream.h"

namespace kz {

class CBufferStream : public BasicStreamObject<CBufferStream> {
 public:
  // A null start makes an empty block whatever size is given. Access is settled here and decides
  // both get_CanWrite and whether writes are refused.
  CBufferStream(Module* module, uint8_t* start, uint32_t size, streams::BlockAccess access);

  STDMETHODIMP get_CanRead(VARIANT_BOOL* result) override;
  STDMETHODIMP get_CanWrite(VARIANT_BOOL* result) override;
  STDMETHODIMP get_CanSeek(VARIANT_BOOL* result) override;
  STDMETHODIMP get_CanResize(VARIANT_BOOL* result) override;
  STDMETHODIMP get_Realized(VARIANT_BOOL* result) override;
  STDMETHODIMP get_Size(long* result) override;
  STDMETHODIMP get_AtEnd(VARIANT_BOOL* result) override;
  STDMETHODIMP get_Position(long* result) override;
  STDMETHODIMP Seek(long pos) override;
  STDMETHODIMP Resize(long Size) override;
  STDMETHODIMP ReadBinary(long outBuf, long Size) override;
  STDMETHODIMP WriteBinary(long inBuf, long Size) override;

 private:
  // Borrows the caller's memory without copying it, so that memory must outlive this object.
  streams::MemoryBlockStream block_;
};

}  // namespace kz
