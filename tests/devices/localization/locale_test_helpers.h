#pragma once
// What the locale tests share: the installed locales in the manager's order, and BSTR results.
#include <windows.h>
#include <oleauto.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace kztest {

// The text of a BSTR result, which it frees.
inline std::wstring take(BSTR text) {
  std::wstring out = text ? std::wstring(text, SysStringLen(text)) : std::wstring();
  SysFreeString(text);
  return out;
}

inline std::vector<LCID>*& listed_locales() {
  static std::vector<LCID>* listed = nullptr;
  return listed;
}

inline BOOL CALLBACK list_locale(LPSTR text) {
  listed_locales()->push_back(static_cast<LCID>(strtoul(text, nullptr, 16)));
  return TRUE;
}

inline std::vector<LCID> installed_locales() {
  std::vector<LCID> locales;
  listed_locales() = &locales;
  EnumSystemLocalesA(list_locale, LCID_INSTALLED);
  listed_locales() = nullptr;
  return locales;
}

}  // namespace kztest
