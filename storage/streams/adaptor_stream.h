#pragma once
// A basic stream over another object's OLE stream, so that anything offering
// IStream can carry typed values.
#include <windows.h>
#include <objidl.h>

#include "kzcore.h"
#include "module/ref.h"
#include "storage/streams/basic_stream_object.h"

namespace kz {

class CAdaptorStream : public BasicStreamObject<CAdaptorStream> {
 public:
  static constexpr uint8_t kReadOnly = 0xFF;

  CAdaptorStream(Module* module, Ref<IStream> stream, uint8_t flag);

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
  HRESULT size(ULONGLONG* result) const;
  HRESULT position(ULONGLONG* result) const;

  Ref<IStream> stream_;
  uint8_t flag_;
};

}  // namespace kz
