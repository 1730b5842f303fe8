#pragma once
// A stream over a Win32 file handle that stays the caller's to close.
#include <windows.h>

#include "kzcore.h"
#include "storage/streams/basic_stream_object.h"

namespace kz {

class CFileHandleStream : public BasicStreamObject<CFileHandleStream> {
 public:
  // Flag values: 0xFF read-only, 0 writable, 1 when the file could not be asked.
  static constexpr uint8_t kReadOnly = 0xFF;
  static constexpr uint8_t kWritable = 0;
  static constexpr uint8_t kAccessUnknown = 1;

  CFileHandleStream(Module* module, HANDLE file);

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

  uint8_t access_flag() const { return flag_; }

 private:
  HRESULT size(LONGLONG* result) const;
  HRESULT position(LONGLONG* result) const;
  HRESULT move_to(LONGLONG position) const;

  HANDLE file_;
  uint8_t flag_;
};

}  // namespace kz
