/*
 * Reads one text value from the runtime's registry key and returns it only when its type and size
 * fit the request.
 */
#include "module/runtime_key.h"

#include <vector>

#include "module/unique.h"

namespace kz {

std::optional<std::wstring> runtime_key_text(const WCHAR* name, RegistryText kinds, DWORD max_bytes) {
  UniqueRegistryKey key;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Quorvex", 0, KEY_READ, key.put()) != ERROR_SUCCESS) return {};
  // With max_bytes 260 this makes 131 characters: 130 for data, so the terminator written below at
  // index 130 still fits.
  std::vector<WCHAR> text(max_bytes / sizeof(WCHAR) + 1, L'\0');  // room for a terminator the value lacks
  DWORD type = 0, bytes = max_bytes;
  if (RegQueryValueExW(key.get(), name, nullptr, &type, reinterpret_cast<BYTE*>(text.data()), &bytes) !=
      ERROR_SUCCESS) {
    return {};
  }
  bool wanted = type == REG_SZ || (kinds == RegistryText::PlainOrExpandable && type == REG_EXPAND_SZ);
  if (!wanted) return {};
  text[bytes / sizeof(WCHAR)] = L'\0';
  return std::wstring(text.data());
}

}  // namespace kz
