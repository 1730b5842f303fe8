#pragma once
// What the streams over another store (an OLE stream, a Win32 file) share: the
// properties, the checks of every operation and the 32-bit answers. Each stream
// class supplies the store's own steps:
//   HRESULT size(uint64_t*) const, HRESULT position(uint64_t*) const,
//   HRESULT move_to(uint64_t), HRESULT resize_to(uint64_t),
//   bool read_all(void*, uint32_t), bool write_all(const void*, uint32_t).
#include <windows.h>
#include <cstdint>

#include "module/automation.h"
#include "storage/streams/basic_stream_object.h"
#include "storage/streams/stream_answers.h"
#include "storage/streams/stream_status.h"

namespace kz {

template <class Stream>
class SeekableStream : public BasicStreamObject<Stream> {
 public:
  static constexpr uint8_t kReadOnly = 0xFF;

  STDMETHODIMP get_CanRead(VARIANT_BOOL* result) override { return bool_out(result, true); }
  STDMETHODIMP get_CanWrite(VARIANT_BOOL* result) override { return bool_out(result, writable()); }
  STDMETHODIMP get_CanSeek(VARIANT_BOOL* result) override { return bool_out(result, true); }
  STDMETHODIMP get_CanResize(VARIANT_BOOL* result) override { return bool_out(result, writable()); }
  STDMETHODIMP get_Realized(VARIANT_BOOL* result) override { return bool_out(result, true); }

  STDMETHODIMP get_Size(long* result) override {
    uint64_t value = 0;
    HRESULT hr = store().size(&value);
    return long_answer(result, hr, value);
  }
  STDMETHODIMP get_Position(long* result) override {
    uint64_t value = 0;
    HRESULT hr = store().position(&value);
    return long_answer(result, hr, value);
  }
  STDMETHODIMP get_AtEnd(VARIANT_BOOL* result) override {
    uint64_t at = 0, end = 0;
    HRESULT hr = store().position(&at);
    if (SUCCEEDED(hr)) hr = store().size(&end);
    return FAILED(hr) ? hr : bool_out(result, at >= end);
  }

  // Anywhere from the start to the end; never past it.
  STDMETHODIMP Seek(long pos) override {
    uint64_t end = 0;
    HRESULT hr = store().size(&end);
    if (FAILED(hr)) return hr;
    if (pos < 0 || static_cast<uint64_t>(pos) > end) return E_INVALIDARG;
    return store().move_to(static_cast<uint64_t>(pos));
  }
  STDMETHODIMP Resize(long Size) override {
    if (!writable()) return streams::kStreamTransferError;
    if (Size < 0) return E_INVALIDARG;
    return store().resize_to(static_cast<uint64_t>(Size));
  }
  STDMETHODIMP ReadBinary(long outBuf, long Size) override {
    if (Size < 0) return E_INVALIDARG;
    return store().read_all(address_of(outBuf), static_cast<uint32_t>(Size)) ? S_OK : streams::kStreamReadError;
  }
  STDMETHODIMP WriteBinary(long inBuf, long Size) override {
    if (Size < 0) return E_INVALIDARG;
    if (!writable()) return streams::kStreamTransferError;
    return store().write_all(address_of(inBuf), static_cast<uint32_t>(Size)) ? S_OK : streams::kStreamTransferError;
  }

 protected:
  SeekableStream(Module* module, uint8_t flag) : BasicStreamObject<Stream>(module), flag_(flag) {}

 private:
  bool writable() const { return flag_ != kReadOnly; }
  Stream& store() { return static_cast<Stream&>(*this); }

  uint8_t flag_;
};

}  // namespace kz
