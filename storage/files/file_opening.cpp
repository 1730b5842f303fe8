/*
 * Takes an application's name to an open handle: text, resolved path, then open, where the first
 * failure ends the chain.
 */
#include "storage/files/file_opening.h"

#include "storage/files/base_directory.h"
#include "storage/files/file_text.h"
#include "storage/files/open_failure.h"

namespace kz {

HRESULT disposition_of(KZFileModeConstants mode, FileDisposition* disposition) {
  switch (mode) {
    case kzFileModeCreate: *disposition = FileDisposition::CreateOrTruncate; return S_OK;
    case kzFileModeOpen: *disposition = FileDisposition::MustExist; return S_OK;
  }
  // A caller can pass a number outside the enumeration; it ends here with *disposition untouched.
  return E_INVALIDARG;
}

HRESULT resolved_name(HostString* name, std::wstring* path) {
  std::wstring given = wide_of(name);
  // wide_of also returns empty text when reading or decoding fails, so those cases give
  // E_INVALIDARG too.
  if (given.empty()) return E_INVALIDARG;
  *path = resolved_path(given);
  return S_OK;
}

HRESULT open_named_file(HostString* name, FileAccess access, FileDisposition disposition, FileHandle* file,
                        std::wstring* path) {
  HRESULT hr = resolved_name(name, path);
  if (FAILED(hr)) return hr;
  *file = FileHandle::open(*path, access, disposition);
  // *path is already filled when opening fails, so the report can use the resolved path.
  return file->is_open() ? S_OK : open_failed(*path);
}

}  // namespace kz
