#include "storage/streams/c_adaptor_stream.h"

#include "storage/streams/stream_answers.h"
#include "storage/streams/stream_status.h"

namespace kz {
CAdaptorStream::CAdaptorStream(Module* module, Ref<IStream> stream, uint8_t flag)
    : BasicStreamObject(module), stream_(std::move(stream)), flag_(flag) {}

HRESULT CAdaptorStream::size(ULONGLONG* result) const {
  STATSTG stat{};
  HRESULT hr = stream_->Stat(&stat, STATFLAG_NONAME);
  if (SUCCEEDED(hr)) *result = stat.cbSize.QuadPart;
  return hr;
}

HRESULT CAdaptorStream::position(ULONGLONG* result) const {
  LARGE_INTEGER zero{};
  ULARGE_INTEGER at{};
  HRESULT hr = stream_->Seek(zero, STREAM_SEEK_CUR, &at);
  if (SUCCEEDED(hr)) *result = at.QuadPart;
  return hr;
}

STDMETHODIMP CAdaptorStream::get_CanRead(VARIANT_BOOL* result) { return bool_out(result, true); }
STDMETHODIMP CAdaptorStream::get_CanWrite(VARIANT_BOOL* result) { return bool_out(result, flag_ != kReadOnly); }
STDMETHODIMP CAdaptorStream::get_CanSeek(VARIANT_BOOL* result) { return bool_out(result, true); }
STDMETHODIMP CAdaptorStream::get_CanResize(VARIANT_BOOL* result) { return bool_out(result, flag_ != kReadOnly); }
STDMETHODIMP CAdaptorStream::get_Realized(VARIANT_BOOL* result) { return bool_out(result, true); }

STDMETHODIMP CAdaptorStream::get_Size(long* result) {
  ULONGLONG value = 0;
  HRESULT hr = size(&value);
  return long_answer(result, hr, value);
}

STDMETHODIMP CAdaptorStream::get_Position(long* result) {
  ULONGLONG value = 0;
  HRESULT hr = position(&value);
  return long_answer(result, hr, value);
}

STDMETHODIMP CAdaptorStream::get_AtEnd(VARIANT_BOOL* result) {
  ULONGLONG at = 0, end = 0;
  HRESULT hr = position(&at);
  if (SUCCEEDED(hr)) hr = size(&end);
  return FAILED(hr) ? hr : bool_out(result, at >= end);
}

STDMETHODIMP CAdaptorStream::Seek(long pos) {
  ULONGLONG end = 0;
  HRESULT hr = size(&end);
  if (FAILED(hr)) return hr;
  if (pos < 0 || static_cast<ULONGLONG>(pos) > end) return E_INVALIDARG;
  LARGE_INTEGER to;
  to.QuadPart = pos;
  return stream_->Seek(to, STREAM_SEEK_SET, nullptr);
}

STDMETHODIMP CAdaptorStream::Resize(long Size) {
  if (flag_ == kReadOnly) return streams::kStreamTransferError;
  if (Size < 0) return E_INVALIDARG;
  ULARGE_INTEGER size;
  size.QuadPart = static_cast<ULONGLONG>(Size);
  return stream_->SetSize(size);
}

STDMETHODIMP CAdaptorStream::ReadBinary(long outBuf, long Size) {
  if (Size < 0) return E_INVALIDARG;
  ULONG read = 0;
  HRESULT hr = stream_->Read(address_of(outBuf), static_cast<ULONG>(Size), &read);
  return FAILED(hr) || read != static_cast<ULONG>(Size) ? streams::kStreamReadError : S_OK;
}

STDMETHODIMP CAdaptorStream::WriteBinary(long inBuf, long Size) {
  if (Size < 0) return E_INVALIDARG;
  if (flag_ == kReadOnly) return streams::kStreamTransferError;
  ULONG written = 0;
  HRESULT hr = stream_->Write(address_of(inBuf), static_cast<ULONG>(Size), &written);
  return FAILED(hr) || written != static_cast<ULONG>(Size) ? streams::kStreamTransferError : S_OK;
}

}  // namespace kz
