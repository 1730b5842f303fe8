/*
 * Declares a COM object that presents an IStream as an IBasicStream. It lists its interfaces in a
 * static table and keeps the wrapped stream as a raw pointer beside an access flag. Sizes and
 * positions are 64-bit in the private helpers but 32-bit longs in the automation methods.
 */
#pragma once
// A basic stream over another object's OLE stream, so that anything offering
// IStream can carry typed values.
#include <windows.h>
#include <objidl.h>

#include "kzcore.h"
#include "module/object.h"

namespace kz {

class CAdaptorStream : public ObjectBase, public Dispatch<IBasicStream>, public ErrorSupport<IBasicStream> {
 public:
  static constexpr ModuleSlot kSlot = ModuleSlot::None;
  // IUnknown, IDispatch and IBasicStream share one base on purpose: COM identifies an object by
  // its IUnknown pointer, so that query must give the same address each time.
  static constexpr InterfaceEntry<CAdaptorStream> kInterfaces[] = {
      {IID_IUnknown, as<CAdaptorStream, IBasicStream>},
      {IID_IDispatch, as<CAdaptorStream, IBasicStream>},
      {IID_IBasicStream, as<CAdaptorStream, IBasicStream>},
      {IID_ISupportErrorInfo, as<CAdaptorStream, ISupportErrorInfo>},
  };

  static constexpr uint8_t kReadOnly = 0xFF;

  // Takes over the caller's reference to stream.
  CAdaptorStream(Module* module, IStream* stream, uint8_t flag);
  ~CAdaptorStream() override;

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
  // ULONGLONG matches the width IStream reports, which can exceed what the long of get_Size holds.
  HRESULT size(ULONGLONG* result) const;
  HRESULT position(ULONGLONG* result) const;

  // Holds the reference handed over at construction; a raw pointer does not release it by itself.
  IStream* stream_;
  uint8_t flag_;
};

}  // namespace kz
