/*
 * Reads and changes single attribute bits of a path and reads its last write time, asking the file
 * system on each call.
 */
#include "storage/files/path_attributes.h"

namespace kz {

HRESULT attribute_flag(const std::wstring& path, DWORD attribute, BYTE* result) {
  if (!result) return E_POINTER;
  *result = 0;
  DWORD attributes = GetFileAttributesW(path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return E_FAIL;
  *result = (attributes & attribute) ? 0xFF : 0;
  return S_OK;
}

HRESULT set_attribute_flag(const std::wstring& path, DWORD attribute, BYTE flag) {
  DWORD attributes = GetFileAttributesW(path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return E_FAIL;
  // The other bits are carried over: with attributes 0x21 and attribute 0x01, a flag of 0 gives
  // 0x20.
  DWORD changed = flag ? (attributes | attribute) : (attributes & ~attribute);
  // Nothing to change counts as success without a write to the file system.
  if (changed == attributes) return S_OK;
  return SetFileAttributesW(path.c_str(), changed) ? S_OK : E_FAIL;
}

HRESULT last_write_date(const std::wstring& path, DATE* result) {
  if (!result) return E_POINTER;
  *result = 0;
  WIN32_FILE_ATTRIBUTE_DATA data = {};
  if (!GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data)) return E_FAIL;
  FILETIME local = {};
  SYSTEMTIME time = {};
  // An automation date is built from calendar fields, hence the step through SYSTEMTIME.
  if (!FileTimeToLocalFileTime(&data.ftLastWriteTime, &local) || !FileTimeToSystemTime(&local, &time)) return E_FAIL;
  return SystemTimeToVariantTime(&time, result) ? S_OK : E_FAIL;
}

}  // namespace kz
