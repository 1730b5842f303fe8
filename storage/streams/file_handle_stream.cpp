#include "storage/streams/c_file_handle_stream.h"

#include "storage/streams/stream_answers.h"
#include "storage/streams/stream_status.h"

namespace kz {
namespace {

uint8_t access_of(HANDLE file) {
  BY_HANDLE_FILE_INFORMATION info;
  if (!GetFileInformationByHandle(file, &info)) return CFileHandleStream::kAccessUnknown;
  return (info.dwFileAttributes & FILE_ATTRIBUTE_READONLY) ? CFileHandleStream::kReadOnly
                                                          : CFileHandleStream::kWritable;
}

}  // namespace

CFileHandleStream::CFileHandleStream(Module* module, HANDLE file)
    : BasicStreamObject(module), file_(file), flag_(access_of(file)) {}

HRESULT CFileHandleStream::size(LONGLONG* result) const {
  LARGE_INTEGER size;
  if (!GetFileSizeEx(file_, &size)) return HRESULT_FROM_WIN32(GetLastError());
  *result = size.QuadPart;
  return S_OK;
}

HRESULT CFileHandleStream::position(LONGLONG* result) const {
  LARGE_INTEGER zero{}, at;
  if (!SetFilePointerEx(file_, zero, &at, FILE_CURRENT)) return HRESULT_FROM_WIN32(GetLastError());
  *result = at.QuadPart;
  return S_OK;
}

HRESULT CFileHandleStream::move_to(LONGLONG position) const {
  LARGE_INTEGER to;
  to.QuadPart = position;
  return SetFilePointerEx(file_, to, nullptr, FILE_BEGIN) ? S_OK : HRESULT_FROM_WIN32(GetLastError());
}

STDMETHODIMP CFileHandleStream::get_CanRead(VARIANT_BOOL* result) { return bool_out(result, true); }
STDMETHODIMP CFileHandleStream::get_CanWrite(VARIANT_BOOL* result) { return bool_out(result, flag_ != kReadOnly); }
STDMETHODIMP CFileHandleStream::get_CanSeek(VARIANT_BOOL* result) { return bool_out(result, true); }
STDMETHODIMP CFileHandleStream::get_CanResize(VARIANT_BOOL* result) { return bool_out(result, flag_ != kReadOnly); }
STDMETHODIMP CFileHandleStream::get_Realized(VARIANT_BOOL* result) { return bool_out(result, true); }

STDMETHODIMP CFileHandleStream::get_Size(long* result) {
  LONGLONG value = 0;
  HRESULT hr = size(&value);
  return long_answer(result, hr, value);
}

STDMETHODIMP CFileHandleStream::get_Position(long* result) {
  LONGLONG value = 0;
  HRESULT hr = position(&value);
  return long_answer(result, hr, value);
}

STDMETHODIMP CFileHandleStream::get_AtEnd(VARIANT_BOOL* result) {
  LONGLONG at = 0, end = 0;
  HRESULT hr = position(&at);
  if (SUCCEEDED(hr)) hr = size(&end);
  return FAILED(hr) ? hr : bool_out(result, at >= end);
}

STDMETHODIMP CFileHandleStream::Seek(long pos) {
  LONGLONG end = 0;
  HRESULT hr = size(&end);
  if (FAILED(hr)) return hr;
  if (pos < 0 || pos > end) return E_INVALIDARG;
  return move_to(pos);
}

// The position stays where it was, or at the new end when that is nearer.
STDMETHODIMP CFileHandleStream::Resize(long Size) {
  if (flag_ == kReadOnly) return streams::kStreamTransferError;
  if (Size < 0) return E_INVALIDARG;
  LONGLONG at = 0;
  HRESULT hr = position(&at);
  if (SUCCEEDED(hr)) hr = move_to(Size);
  if (SUCCEEDED(hr) && !SetEndOfFile(file_)) hr = HRESULT_FROM_WIN32(GetLastError());
  HRESULT back = move_to(at < Size ? at : Size);
  return FAILED(hr) ? hr : back;
}

STDMETHODIMP CFileHandleStream::ReadBinary(long outBuf, long Size) {
  if (Size < 0) return E_INVALIDARG;
  DWORD read = 0;
  if (!ReadFile(file_, address_of(outBuf), static_cast<DWORD>(Size), &read, nullptr) ||
      read != static_cast<DWORD>(Size))
    return streams::kStreamReadError;
  return S_OK;
}

STDMETHODIMP CFileHandleStream::WriteBinary(long inBuf, long Size) {
  if (Size < 0) return E_INVALIDARG;
  if (flag_ == kReadOnly) return streams::kStreamTransferError;
  DWORD written = 0;
  if (!WriteFile(file_, address_of(inBuf), static_cast<DWORD>(Size), &written, nullptr) ||
      written != static_cast<DWORD>(Size))
    return streams::kStreamTransferError;
  return S_OK;
}

}  // namespace kz
