/*
 * Lists the installed locales once, at construction, and makes locale objects from that list by
 * zero-based index. Locales installed later do not appear in it. The current locale bypasses the
 * list.
 */
#include "devices/localization/localization_manager.h"

#include <cstdlib>

#include "devices/localization/locale.h"

namespace kz {

namespace {

// The enumeration's callback takes no context of its own; locales are made on the
// interface thread only, so one collector per thread serves.
thread_local std::vector<LCID>* collected = nullptr;

// Identifiers arrive as hexadecimal text: "0409" becomes 1033. Zero, also the result of unreadable
// text, is dropped because new_locale rejects it.
BOOL CALLBACK collect_locale(LPSTR text) {
  LCID locale = static_cast<LCID>(strtoul(text, nullptr, 16));
  if (locale) collected->push_back(locale);
  return TRUE;
}

HRESULT new_locale(Module* module, LCID locale, LocaleTracking tracking, ILocale** result) {
  if (!result) return E_POINTER;
  *result = nullptr;
  if (!locale) return E_FAIL;
  return create_object<CLocale>(module, nullptr, IID_ILocale, reinterpret_cast<void**>(result), locale, tracking);
}

}  // namespace

CLocalizationManager::CLocalizationManager(Module* module) : ObjectBase(module) {
  // The callback runs within the call below, so the pointer must be set before it and is cleared
  // before anything else could use it.
  collected = &locales_;
  EnumSystemLocalesA(collect_locale, LCID_INSTALLED);
  collected = nullptr;
}

STDMETHODIMP CLocalizationManager::GetCurrentLocale(ILocale** result) {
  // With FollowUser the object asks for the user's locale again at each read, so this identifier
  // is only its starting value.
  return new_locale(module(), GetUserDefaultLCID(), LocaleTracking::FollowUser, result);
}

STDMETHODIMP CLocalizationManager::GetNumLocales(long* result) {
  if (!result) return E_POINTER;
  *result = static_cast<long>(locales_.size());
  return S_OK;
}

STDMETHODIMP CLocalizationManager::GetLocale(long index, ILocale** result) {
  if (!result) return E_POINTER;
  *result = nullptr;
  if (index < 0 || static_cast<size_t>(index) >= locales_.size()) return E_FAIL;
  return new_locale(module(), locales_[index], LocaleTracking::FixedLocale, result);
}

}  // namespace kz
