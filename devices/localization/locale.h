#pragma once
// One locale's regional settings, read from the system's locale database on each call.
#include <windows.h>
#include <string>

#include "module/object.h"

namespace kz {

// Whether a locale tracks the user's settings or stays the one it was made for.
enum class LocaleTracking { FixedLocale, FollowUser };

class CLocale : public ObjectBase, public Dispatch<ILocale>, public ErrorSupport<ILocale> {
 public:
  static constexpr ModuleSlot kSlot = ModuleSlot::None;
  static constexpr InterfaceEntry<CLocale> kInterfaces[] = {
      {IID_IUnknown, as<CLocale, ILocale>},
      {IID_IDispatch, as<CLocale, ILocale>},
      {IID_ILocale, as<CLocale, ILocale>},
      {IID_ISupportErrorInfo, as<CLocale, ISupportErrorInfo>},
  };
  CLocale(Module* module, LCID locale, LocaleTracking tracking)
      : ObjectBase(module), locale_(locale), tracking_(tracking) {}

  STDMETHODIMP GetCountryName(BSTR* result) override;
  STDMETHODIMP GetShortDateFormat(BSTR* result) override;
  STDMETHODIMP GetLongDateFormat(BSTR* result) override;
  STDMETHODIMP GetTimeFormat(BSTR* result) override;
  STDMETHODIMP GetDecimalSeparator(BSTR* result) override;
  STDMETHODIMP GetThousandsSeparator(BSTR* result) override;
  STDMETHODIMP GetCurrencyDecimalPlaces(long* result) override;
  STDMETHODIMP GetCurrencySymbol(BSTR* result) override;
  STDMETHODIMP GetInternationalCurrencySymbol(BSTR* result) override;
  STDMETHODIMP GetFirstDayOfWeek(long* result) override;
  STDMETHODIMP GetMeasurementSystem(long* result) override;
  STDMETHODIMP GetWeekdayName(long weekday, VARIANT_BOOL abbreviate, BSTR* result) override;
  STDMETHODIMP GetMonthName(long month, VARIANT_BOOL abbreviate, BSTR* result) override;

 private:
  // How a failed or empty answer is reported.
  enum class Missing { Fails, IsInvalid, MayBeEmpty };
  LCID current();
  HRESULT read(LCTYPE item, std::wstring* text, Missing missing);
  HRESULT text_item(LCTYPE item, BSTR* result, Missing missing);
  HRESULT number_item(LCTYPE item, long* result);
  HRESULT text_result(const std::wstring& text, BSTR* result);

  LCID locale_;
  LocaleTracking tracking_;
};

}  // namespace kz
