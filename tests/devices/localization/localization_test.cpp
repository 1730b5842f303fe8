// Locales as scripts use them, checked against the system's locale database.
#include <windows.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "module/ref.h"
#include "tests/devices/localization/locale_test_helpers.h"
#include "tests/test_host.h"

namespace {

using kz::Ref;

using kztest::take;

using kztest::installed_locales;

// The locale manager's answers are compared with the system's own list of locales and with known
// values for the United States and Germany. Tests find a locale by its identifier: its position in
// the list from installed_locales is the index that GetLocale takes, so both must enumerate in the
// same order. Tables of method pointers then run many getters through one loop, and take() frees
// the strings they return. The last test asks for the current locale and compares it with the
// user's Windows setting.
class LocalizationTest : public kztest::ModuleTest {
 protected:
  void SetUp() override {
    ModuleTest::SetUp();
    ASSERT_HRESULT_SUCCEEDED(host_.create(L"CLocalizationManager", manager_.put()));
  }
  // The manager's locale for an identifier, found by its place in the system's list.
  Ref<ILocale> locale_for(LCID id) {
    // The result stays empty when the identifier is not installed, so callers check it before use.
    std::vector<LCID> all = installed_locales();
    Ref<ILocale> locale;
    for (size_t i = 0; i < all.size(); ++i) {
      if (all[i] == id) {
        EXPECT_EQ(manager_->GetLocale(static_cast<long>(i), locale.put()), S_OK);
      }
    }
    return locale;
  }
  Ref<ILocalizationManager> manager_;
};

TEST_F(LocalizationTest, TheManagerListsTheInstalledLocales) {
  long count = 0;
  ASSERT_EQ(manager_->GetNumLocales(&count), S_OK);
  EXPECT_EQ(static_cast<size_t>(count), installed_locales().size());
  EXPECT_GT(count, 1);
  Ref<ILocale> locale;
  // -1 and count lie just outside the valid range 0 to count - 1. Both must fail and leave the
  // reference empty.
  EXPECT_EQ(manager_->GetLocale(-1, locale.put()), E_FAIL);
  EXPECT_EQ(manager_->GetLocale(count, locale.put()), E_FAIL);
  EXPECT_FALSE(locale);
}

// One row of a text table. The getters share a signature, so a pointer to the method is enough to
// choose which one the loop calls.
struct Item {
  LCID locale;
  HRESULT (STDMETHODCALLTYPE ILocale::*read)(BSTR*);
  const WCHAR* expected;
};

TEST_F(LocalizationTest, TextItemsOfKnownLocales) {
  // SORT_DEFAULT is 0, so these equal the plain language identifiers 0x0409 and 0x0407 used
  // further down.
  const LCID us = MAKELCID(0x0409, SORT_DEFAULT), germany = MAKELCID(0x0407, SORT_DEFAULT);
  // Minutes are written "nn" in the expected times, where Windows itself writes "mm", so the
  // getter has to translate the pattern.
  const Item items[] = {
      {us, &ILocale::GetCountryName, L"United States"},
      {us, &ILocale::GetTimeFormat, L"h:nn:ss tt"},
      {us, &ILocale::GetDecimalSeparator, L"."},
      {us, &ILocale::GetThousandsSeparator, L","},
      {us, &ILocale::GetCurrencySymbol, L"$"},
      {us, &ILocale::GetInternationalCurrencySymbol, L"USD"},
      {germany, &ILocale::GetTimeFormat, L"HH:nn:ss"},
      {germany, &ILocale::GetDecimalSeparator, L","},
      {germany, &ILocale::GetInternationalCurrencySymbol, L"EUR"},
  };
  for (const Item& item : items) {
    Ref<ILocale> locale = locale_for(item.locale);
    // Stops the test here, because the next lines call through the reference.
    ASSERT_TRUE(locale) << std::hex << item.locale;
    BSTR text = nullptr;
    EXPECT_EQ((locale.get()->*item.read)(&text), S_OK);
    EXPECT_EQ(take(text), item.expected) << std::hex << item.locale;
  }
}

TEST_F(LocalizationTest, NumbersOfKnownLocales) {
  struct Number {
    LCID locale;
    HRESULT (STDMETHODCALLTYPE ILocale::*read)(long*);
    // Days count from Sunday as 0. Windows counts from Monday in LOCALE_IFIRSTDAYOFWEEK, so its 6
    // for Sunday has to come out as 0 and its 0 for Monday as 1. For measurement, 1 is the U.S.
    // system and 0 is metric.
    long expected;
  } numbers[] = {
      {0x0409, &ILocale::GetFirstDayOfWeek, 0},  // Sunday
      {0x0407, &ILocale::GetFirstDayOfWeek, 1},  // Monday
      {0x0409, &ILocale::GetMeasurementSystem, 1},     {0x0407, &ILocale::GetMeasurementSystem, 0},
      {0x0409, &ILocale::GetCurrencyDecimalPlaces, 2},
  };
  for (const Number& number : numbers) {
    Ref<ILocale> locale = locale_for(number.locale);
    ASSERT_TRUE(locale);
    // No row expects -1, so a getter that returns S_OK without writing a value is noticed.
    long value = -1;
    EXPECT_EQ((locale.get()->*number.read)(&value), S_OK);
    EXPECT_EQ(value, number.expected) << std::hex << number.locale;
  }
}

TEST_F(LocalizationTest, WeekdayAndMonthNames) {
  Ref<ILocale> us = locale_for(0x0409);
  ASSERT_TRUE(us);
  // Weekdays run from 0 to 6 and months from 1 to 12. The rows take both ends of each range and
  // the values just outside them.
  struct Name {
    HRESULT (STDMETHODCALLTYPE ILocale::*read)(long, VARIANT_BOOL, BSTR*);
    long which;
    VARIANT_BOOL abbreviate;
    HRESULT status;
    const WCHAR* expected;
  } names[] = {
      {&ILocale::GetWeekdayName, 0, VARIANT_FALSE, S_OK, L"Sunday"},
      {&ILocale::GetWeekdayName, 1, VARIANT_TRUE, S_OK, L"Mon"},
      {&ILocale::GetWeekdayName, 6, VARIANT_FALSE, S_OK, L"Saturday"},
      {&ILocale::GetWeekdayName, 7, VARIANT_FALSE, E_INVALIDARG, L""},
      {&ILocale::GetWeekdayName, -1, VARIANT_FALSE, E_INVALIDARG, L""},
      {&ILocale::GetMonthName, 1, VARIANT_FALSE, S_OK, L"January"},
      {&ILocale::GetMonthName, 12, VARIANT_TRUE, S_OK, L"Dec"},
      {&ILocale::GetMonthName, 13, VARIANT_TRUE, E_INVALIDARG, L""},  // no thirteenth month here
      {&ILocale::GetMonthName, 0, VARIANT_FALSE, E_INVALIDARG, L""},
  };
  for (const Name& name : names) {
    // A junk pointer on purpose: a failing call has to set the result to null itself, which would
    // go unseen if it started as null.
    BSTR text = reinterpret_cast<BSTR>(1);
    EXPECT_EQ((us.get()->*name.read)(name.which, name.abbreviate, &text), name.status) << name.which;
    if (FAILED(name.status)) {
      EXPECT_EQ(text, nullptr);
      // When the check above fails, text may still hold the junk value, and take() would try to
      // free it.
      text = nullptr;
    }
    EXPECT_EQ(take(text), name.expected) << name.which;
  }
}

TEST_F(LocalizationTest, TheCurrentLocaleIsTheUsers) {
  Ref<ILocale> current;
  ASSERT_EQ(manager_->GetCurrentLocale(current.put()), S_OK);
  char expected[128];
  // GetLocaleInfoA returns the length written, or 0 on failure, so expected is known to be filled
  // after this line.
  ASSERT_GT(GetLocaleInfoA(GetUserDefaultLCID(), LOCALE_SSHORTDATE, expected, sizeof(expected)), 0);
  BSTR text = nullptr;
  ASSERT_EQ(current->GetShortDateFormat(&text), S_OK);
  std::wstring got = take(text);
  // Each wide character is narrowed by itself, without a code page. That fits a pattern of ASCII
  // characters such as M/d/yyyy.
  EXPECT_EQ(std::string(got.begin(), got.end()), expected);
}

}  // namespace
