/*
 * Builds IBasicStream objects over another object's IStream or over a Win32 handle passed as a
 * long. Both factories null the result before they check their input, so a refused argument leaves
 * no stale pointer.
 */
#include "storage/streams/win32_persistence.h"

#include "storage/streams/adaptor_stream.h"
#include "storage/streams/file_handle_stream.h"
#include "storage/streams/stream_answers.h"

namespace kz {

STDMETHODIMP CWin32Persistence::CreateAdaptorStream(IUnknown* object, BYTE flag, IBasicStream** result) {
  if (!result) return E_POINTER;
  *result = nullptr;
  if (!object) return E_INVALIDARG;
  Ref<IStream> stream;
  HRESULT hr = object->QueryInterface(IID_IStream, stream.put_void());
  if (FAILED(hr)) return hr;
  return create_object<CAdaptorStream>(module(), nullptr, IID_IBasicStream, reinterpret_cast<void**>(result),
                                       std::move(stream), flag);
}

STDMETHODIMP CWin32Persistence::CreateFileStream(long file, IBasicStream** result) {
  if (!result) return E_POINTER;
  *result = nullptr;
  HANDLE handle = address_of(file);
  // Win32 calls report a failed open as either null or INVALID_HANDLE_VALUE, so both are refused
  // before a stream is made.
  if (!handle || handle == INVALID_HANDLE_VALUE) return E_INVALIDARG;
  return create_object<CFileHandleStream>(module(), nullptr, IID_IBasicStream, reinterpret_cast<void**>(result),
                                          handle);
}

}  // namespace kz
