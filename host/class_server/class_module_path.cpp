/*
 * Turns a class identifier into the path of its module by one registry read, and clears the path
 * again when it fails the check, so a failure leaves it empty.
 */
#include "host/class_server/class_module_path.h"

#include <objbase.h>

namespace kzhost {

bool is_absolute_path(const std::wstring& path) {
  auto separator = [](wchar_t c) { return c == L'\\' || c == L'/'; };
  // C:\x.dll passes; C:x.dll, which depends on the drive's current directory, does not.
  bool drive = path.size() > 2 && iswalpha(path[0]) && path[1] == L':' && separator(path[2]);
  bool share = path.size() > 2 && separator(path[0]) && separator(path[1]);
  return drive || share;
}

HRESULT class_module_path(REFCLSID clsid, std::wstring* path) {
  path->clear();
  wchar_t guid[40] = {};
  StringFromGUID2(clsid, guid, 40);
  std::wstring key = std::wstring(L"CLSID\\") + guid;
  wchar_t value[MAX_PATH + 1] = {};
  // One element is held back for the terminator, so a path may have at most 259 characters; a
  // longer one fails with ERROR_MORE_DATA.
  DWORD bytes = sizeof(value) - sizeof(wchar_t);
  LSTATUS status = RegGetValueW(HKEY_CLASSES_ROOT, key.c_str(), L"Module", RRF_RT_REG_SZ, nullptr, value, &bytes);
  if (status == ERROR_FILE_NOT_FOUND) return CLASS_E_CLASSNOTAVAILABLE;
  if (status != ERROR_SUCCESS) return HRESULT_FROM_WIN32(status);
  *path = value;
  if (!is_absolute_path(*path)) {
    path->clear();
    return REGDB_E_INVALIDVALUE;
  }
  return S_OK;
}

}  // namespace kzhost
