/*
 * Implements the seekable stream operations on a Win32 file handle. The handle's own file pointer
 * is the stream position, so reads and writes advance it and other users of the handle share it.
 * Size and position calls turn Win32 errors into HRESULTs, while transfers report plain success or
 * failure.
 */
#include "storage/streams/file_handle_stream.h"

namespace kz {
namespace {

// The answer rests on the file's read-only attribute, not on the rights the handle was opened
// with. Handles that cannot be queried get their own value.
uint8_t access_of(HANDLE file) {
  BY_HANDLE_FILE_INFORMATION info;
  if (!GetFileInformationByHandle(file, &info)) return CFileHandleStream::kAccessUnknown;
  return (info.dwFileAttributes & FILE_ATTRIBUTE_READONLY) ? CFileHandleStream::kReadOnly
                                                           : CFileHandleStream::kWritable;
}

}  // namespace

CFileHandleStream::CFileHandleStream(Module* module, HANDLE file)
    : SeekableStream(module, access_of(file)), file_(file) {}

HRESULT CFileHandleStream::size(uint64_t* result) const {
  LARGE_INTEGER size;
  if (!GetFileSizeEx(file_, &size)) return HRESULT_FROM_WIN32(GetLastError());
  *result = static_cast<uint64_t>(size.QuadPart);
  return S_OK;
}

HRESULT CFileHandleStream::position(uint64_t* result) const {
  LARGE_INTEGER zero{}, at;
  if (!SetFilePointerEx(file_, zero, &at, FILE_CURRENT)) return HRESULT_FROM_WIN32(GetLastError());
  *result = static_cast<uint64_t>(at.QuadPart);
  return S_OK;
}

HRESULT CFileHandleStream::move_to(uint64_t position) {
  LARGE_INTEGER to;
  to.QuadPart = static_cast<LONGLONG>(position);
  return SetFilePointerEx(file_, to, nullptr, FILE_BEGIN) ? S_OK : HRESULT_FROM_WIN32(GetLastError());
}

HRESULT CFileHandleStream::resize_to(uint64_t size) {
  uint64_t at = 0;
  HRESULT hr = position(&at);
  // SetEndOfFile cuts or extends the file at the file pointer, so the pointer has to travel to the
  // new size first.
  if (SUCCEEDED(hr)) hr = move_to(size);
  if (SUCCEEDED(hr) && !SetEndOfFile(file_)) hr = HRESULT_FROM_WIN32(GetLastError());
  // Runs after a failure as well, to undo the move. From position 100 a resize to 40 ends at 40;
  // from position 10 it returns to 10.
  HRESULT back = move_to(at < size ? at : size);
  // The first error wins over one from moving back.
  return FAILED(hr) ? hr : back;
}

bool CFileHandleStream::read_all(void* out, uint32_t size) {
  DWORD read = 0;
  // ReadFile succeeds with a short count at the end of a file, so the count must match too.
  return ReadFile(file_, out, size, &read, nullptr) && read == size;
}

bool CFileHandleStream::write_all(const void* in, uint32_t size) {
  DWORD written = 0;
  return WriteFile(file_, in, size, &written, nullptr) && written == size;
}

}  // namespace kz
