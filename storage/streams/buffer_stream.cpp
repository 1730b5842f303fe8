/*
 * Exposes a fixed memory block through the IBasicStream automation interface. The block object
 * keeps the position and does the bounds checks, and its status codes go back to the caller as
 * HRESULTs. What is left to do here is to turn 32-bit long arguments into addresses and unsigned
 * sizes.
 */
#include "storage/streams/buffer_stream.h"

#include "storage/streams/stream_answers.h"

namespace kz {

CBufferStream::CBufferStream(Module* module, uint8_t* start, uint32_t size, streams::BlockAccess access)
    : BasicStreamObject(module), block_(start, size, access) {}

STDMETHODIMP CBufferStream::get_CanRead(VARIANT_BOOL* result) { return bool_out(result, true); }
STDMETHODIMP CBufferStream::get_CanWrite(VARIANT_BOOL* result) { return bool_out(result, !block_.read_only()); }
STDMETHODIMP CBufferStream::get_CanSeek(VARIANT_BOOL* result) { return bool_out(result, true); }
STDMETHODIMP CBufferStream::get_CanResize(VARIANT_BOOL* result) { return bool_out(result, false); }
STDMETHODIMP CBufferStream::get_Realized(VARIANT_BOOL* result) { return bool_out(result, true); }
STDMETHODIMP CBufferStream::get_Size(long* result) { return value_out(result, block_.size()); }
STDMETHODIMP CBufferStream::get_AtEnd(VARIANT_BOOL* result) { return bool_out(result, block_.at_end()); }
STDMETHODIMP CBufferStream::get_Position(long* result) { return value_out(result, block_.position()); }
// The position just past the last byte is accepted; anything negative or beyond it is refused and
// leaves the position alone.
STDMETHODIMP CBufferStream::Seek(long pos) { return block_.seek(pos); }
STDMETHODIMP CBufferStream::Resize(long) { return E_FAIL; }

STDMETHODIMP CBufferStream::ReadBinary(long outBuf, long Size) {
  // A negative size must stop here, since the cast would turn -1 into 4294967295.
  if (Size < 0) return E_INVALIDARG;
  // At the end of the block even a request for zero bytes fails.
  return block_.read(address_of(outBuf), static_cast<uint32_t>(Size));
}

STDMETHODIMP CBufferStream::WriteBinary(long inBuf, long Size) {
  if (Size < 0) return E_INVALIDARG;
  return block_.write(address_of(inBuf), static_cast<uint32_t>(Size));
}

}  // namespace kz
