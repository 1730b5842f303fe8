/*
 * Writes, reads and deletes string values and keys under HKEY_CLASSES_ROOT through the Win32
 * registry API. Each registry function opens and closes what it needs by itself, so no handle or
 * state passes from one call to the next. The writing and deleting functions return the Win32
 * status, and the deleting ones turn ERROR_FILE_NOT_FOUND into success, so a cleanup can be
 * repeated.
 */
#include "host/registration/registry_text.h"

#include <objbase.h>

namespace kzregister {

LSTATUS set_class_text(const std::wstring& key, const wchar_t* name, const std::wstring& value) {
  HKEY handle = nullptr;
  LSTATUS status =
      RegCreateKeyExW(HKEY_CLASSES_ROOT, key.c_str(), 0, nullptr, 0, KEY_SET_VALUE, nullptr, &handle, nullptr);
  if (status != ERROR_SUCCESS) return status;
  // The size is in bytes and includes the terminating null: a 3-character value is stored as (3 +
  // 1) * 2 = 8 bytes.
  status = RegSetValueExW(handle, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                          static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t)));
  RegCloseKey(handle);
  return status;
}

bool get_class_text(const std::wstring& key, const wchar_t* name, std::wstring* value) {
  wchar_t text[MAX_PATH + 1] = {};
  // Offers the call 260 of the 261 characters, so the last zeroed one stays a terminator. A longer
  // value makes the call fail and gives false.
  DWORD bytes = sizeof(text) - sizeof(wchar_t);
  if (RegGetValueW(HKEY_CLASSES_ROOT, key.c_str(), name, RRF_RT_REG_SZ, nullptr, text, &bytes) != ERROR_SUCCESS) {
    return false;
  }
  *value = text;
  return true;
}

LSTATUS remove_class_key(const std::wstring& key) {
  LSTATUS status = RegDeleteTreeW(HKEY_CLASSES_ROOT, key.c_str());
  // Deletes the key itself in case the tree delete left it; if it is already gone, the not-found
  // status becomes success below.
  if (status == ERROR_SUCCESS || status == ERROR_FILE_NOT_FOUND) status = RegDeleteKeyW(HKEY_CLASSES_ROOT, key.c_str());
  return status == ERROR_FILE_NOT_FOUND ? ERROR_SUCCESS : status;
}

LSTATUS remove_class_text(const std::wstring& key, const wchar_t* name) {
  HKEY handle = nullptr;
  LSTATUS status = RegOpenKeyExW(HKEY_CLASSES_ROOT, key.c_str(), 0, KEY_SET_VALUE, &handle);
  if (status == ERROR_FILE_NOT_FOUND) return ERROR_SUCCESS;
  if (status != ERROR_SUCCESS) return status;
  status = RegDeleteValueW(handle, name);
  RegCloseKey(handle);
  return status == ERROR_FILE_NOT_FOUND ? ERROR_SUCCESS : status;
}

LSTATUS remove_empty_class_key(const std::wstring& key) {
  HKEY handle = nullptr;
  LSTATUS status = RegOpenKeyExW(HKEY_CLASSES_ROOT, key.c_str(), 0, KEY_QUERY_VALUE, &handle);
  if (status == ERROR_FILE_NOT_FOUND) return ERROR_SUCCESS;
  if (status != ERROR_SUCCESS) return status;
  DWORD subkeys = 0;
  DWORD values = 0;
  status = RegQueryInfoKeyW(handle, nullptr, nullptr, nullptr, &subkeys, nullptr, nullptr, &values, nullptr, nullptr,
                            nullptr, nullptr);
  RegCloseKey(handle);
  // A key that still holds something stays in place, and status is ERROR_SUCCESS then, so the
  // caller sees success.
  if (status != ERROR_SUCCESS || subkeys > 0 || values > 0) return status;
  status = RegDeleteKeyW(HKEY_CLASSES_ROOT, key.c_str());
  return status == ERROR_FILE_NOT_FOUND ? ERROR_SUCCESS : status;
}

std::wstring guid_text(REFGUID guid) {
  wchar_t text[40] = {};
  // The braced form takes 38 characters plus the null, 39 in all, so 40 is enough.
  StringFromGUID2(guid, text, 40);
  return text;
}

}  // namespace kzregister
