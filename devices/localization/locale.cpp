#include "devices/localization/locale.h"

#include <cstdlib>

#include "module/automation.h"
#include "module/module.h"

namespace kz {

namespace {

// Weekday 0 is Sunday, which the system numbers seventh.
LCTYPE weekday_item(long weekday, bool abbreviate) {
  const LCTYPE first = abbreviate ? LOCALE_SABBREVDAYNAME1 : LOCALE_SDAYNAME1;
  return weekday == 0 ? first + 6 : first + weekday - 1;
}

// The thirteenth month of lunar calendars stands apart from the other twelve.
LCTYPE month_item(long month, bool abbreviate) {
  if (month == 13) return abbreviate ? LOCALE_SABBREVMONTHNAME13 : LOCALE_SMONTHNAME13;
  return (abbreviate ? LOCALE_SABBREVMONTHNAME1 : LOCALE_SMONTHNAME1) + month - 1;
}

}  // namespace

LCID CLocale::current() {
  if (tracking_ == LocaleTracking::FollowUser) locale_ = GetUserDefaultLCID();
  return locale_;
}

// Every item is read at its full length: a fixed buffer would cut off a long currency
// symbol or separator, or fail on it. Items are read as wide text: the 8-bit form comes in
// the locale's own code page, which garbles every locale whose code page is not the user's
// (a Russian month name under a German user), and loses what no code page holds.
HRESULT CLocale::read(LCTYPE item, std::wstring* text, Missing missing) {
  text->clear();
  LCID locale = current();
  if (!locale) return E_FAIL;
  const HRESULT failure = missing == Missing::Fails ? E_FAIL : E_INVALIDARG;
  int length = GetLocaleInfoW(locale, item, nullptr, 0);
  if (length <= 0) return failure;
  text->resize(length);
  length = GetLocaleInfoW(locale, item, &(*text)[0], length);
  if (length <= 0) return failure;
  text->resize(length - 1);  // the count includes the terminator
  if (text->empty() && missing != Missing::MayBeEmpty) return failure;
  return S_OK;
}

HRESULT CLocale::text_result(const std::wstring& text, BSTR* result) {
  HostString* string = nullptr;
  HRESULT hr = module()->host()->CreateStringW(text.c_str(), static_cast<UINT>(text.size()), &string);
  return FAILED(hr) ? hr : to_bstr(string, result);
}

HRESULT CLocale::text_item(LCTYPE item, BSTR* result, Missing missing) {
  if (!result) return E_POINTER;
  *result = nullptr;
  std::wstring text;
  HRESULT hr = read(item, &text, missing);
  return FAILED(hr) ? hr : text_result(text, result);
}

HRESULT CLocale::number_item(LCTYPE item, long* result) {
  if (!result) return E_POINTER;
  *result = 0;
  std::wstring text;
  HRESULT hr = read(item, &text, Missing::IsInvalid);
  if (SUCCEEDED(hr)) *result = wcstol(text.c_str(), nullptr, 10);
  return hr;
}

STDMETHODIMP CLocale::GetCountryName(BSTR* result) { return text_item(LOCALE_SENGCOUNTRY, result, Missing::Fails); }

STDMETHODIMP CLocale::GetShortDateFormat(BSTR* result) { return text_item(LOCALE_SSHORTDATE, result, Missing::Fails); }

STDMETHODIMP CLocale::GetLongDateFormat(BSTR* result) { return text_item(LOCALE_SLONGDATE, result, Missing::Fails); }

// Minutes are "n" in the scripting language's format strings, "m" in the system's.
STDMETHODIMP CLocale::GetTimeFormat(BSTR* result) {
  if (!result) return E_POINTER;
  *result = nullptr;
  std::wstring text;
  HRESULT hr = read(LOCALE_STIMEFORMAT, &text, Missing::Fails);
  if (FAILED(hr)) return hr;
  for (WCHAR& c : text) {
    if (c == L'm') c = L'n';
  }
  return text_result(text, result);
}

STDMETHODIMP CLocale::GetDecimalSeparator(BSTR* result) {
  return text_item(LOCALE_SDECIMAL, result, Missing::MayBeEmpty);
}

STDMETHODIMP CLocale::GetThousandsSeparator(BSTR* result) {
  return text_item(LOCALE_STHOUSAND, result, Missing::MayBeEmpty);
}

STDMETHODIMP CLocale::GetCurrencyDecimalPlaces(long* result) { return number_item(LOCALE_ICURRDIGITS, result); }

STDMETHODIMP CLocale::GetCurrencySymbol(BSTR* result) {
  return text_item(LOCALE_SCURRENCY, result, Missing::MayBeEmpty);
}

STDMETHODIMP CLocale::GetInternationalCurrencySymbol(BSTR* result) {
  return text_item(LOCALE_SINTLSYMBOL, result, Missing::MayBeEmpty);
}

// The system counts from Monday (0) to Sunday (6); scripts count from Sunday (0).
STDMETHODIMP CLocale::GetFirstDayOfWeek(long* result) {
  HRESULT hr = number_item(LOCALE_IFIRSTDAYOFWEEK, result);
  if (SUCCEEDED(hr)) *result = (*result + 1) % 7;
  return hr;
}

STDMETHODIMP CLocale::GetMeasurementSystem(long* result) { return number_item(LOCALE_IMEASURE, result); }

STDMETHODIMP CLocale::GetWeekdayName(long weekday, VARIANT_BOOL abbreviate, BSTR* result) {
  if (!result) return E_POINTER;
  *result = nullptr;
  if (weekday < 0 || weekday > 6) return E_INVALIDARG;
  return text_item(weekday_item(weekday, abbreviate != VARIANT_FALSE), result, Missing::IsInvalid);
}

STDMETHODIMP CLocale::GetMonthName(long month, VARIANT_BOOL abbreviate, BSTR* result) {
  if (!result) return E_POINTER;
  *result = nullptr;
  if (month < 1 || month > 13) return E_INVALIDARG;
  return text_item(month_item(month, abbreviate != VARIANT_FALSE), result, Missing::IsInvalid);
}

}  // namespace kz
