/*
 * Writes a caller's block of bytes at the file position; a count of zero gives S_FALSE before the
 * address is looked at.
 */
#include "storage/files/file_binary_writable.h"

namespace kz {

STDMETHODIMP CFileBinaryWritable::WriteBuffer(LONG data, LONG bytesToWrite) {
  if (bytesToWrite < 0) return E_INVALIDARG;
  if (bytesToWrite == 0) return S_FALSE;
  if (!data) return E_POINTER;
  const void* bytes = reinterpret_cast<const void*>(static_cast<INT_PTR>(data));
  return file().write_all(bytes, static_cast<DWORD>(bytesToWrite)) ? S_OK : E_FAIL;
}

}  // namespace kz
