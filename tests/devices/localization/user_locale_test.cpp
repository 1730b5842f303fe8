// Locales under the user locale that the test run sets (KZ_USER_LOCALE names it, LC_ALL gives it
// to Wine): the current locale follows the user's and reports that country's real formats, and
// locales of other code pages keep their own characters.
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

// One row holds what a single user locale should report, and the environment variable
// KZ_USER_LOCALE picks the row. SetUp finds it, checks that the process really runs under that
// locale and then creates the manager; with no matching row the tests are skipped. The first test
// compares the current locale with each expected format in the row. The second reads fixed locales
// by identifier, whatever the user's locale is, and checks that characters foreign to the user's
// code page survive.
struct Formats {
  const char* name;  // as KZ_USER_LOCALE gives it
  LCID id;
  const WCHAR* country;
  const WCHAR* short_date;
  const WCHAR* long_date;
  const WCHAR* time;  // minutes as "n"
  const WCHAR* decimal;
  const WCHAR* thousands;
  long currency_digits;
  const WCHAR* currency;
  const WCHAR* international_currency;
  long first_day;  // 0 Sunday
  long measurement;
  const WCHAR* march;
  const WCHAR* monday;
};

// Characters outside ASCII are written as escapes, so the encoding of the source does not matter.
// The two rows differ in separators, first weekday and currency digits: euro amounts have 2
// decimals and yen amounts 0.
const Formats kFormats[] = {
    {"de-DE", 0x0407, L"Germany", L"d.M.yyyy", L"dddd, d. MMMM yyyy", L"HH:nn:ss", L",", L".", 2, L"\u20AC", L"EUR", 1,
     0, L"M\u00E4rz", L"Montag"},
    {"ja-JP", 0x0411, L"Japan", L"yyyy/M/d", L"yyyy\u5E74M\u6708d\u65E5dddd", L"H:nn:ss", L".", L",", 0, L"\uFFE5",
     L"JPY", 0, 0, L"3\u6708", L"\u6708\u66DC\u65E5"},
};

// Null means that the variable is unset or names a locale without a row. The comparison is exact,
// so "de-de" finds nothing. The result points into kFormats and is never freed.
const Formats* expected_formats() {
  const char* name = getenv("KZ_USER_LOCALE");
  if (!name) return nullptr;
  for (const Formats& f : kFormats) {
    if (strcmp(f.name, name) == 0) return &f;
  }
  return nullptr;
}

class UserLocaleTest : public kztest::ModuleTest {
 protected:
  void SetUp() override {
    ModuleTest::SetUp();
    formats_ = expected_formats();
    // GTEST_SKIP returns from SetUp and the test body does not run, so the bodies can use formats_
    // and manager_ without checking them.
    if (!formats_) GTEST_SKIP() << "KZ_USER_LOCALE names none of the locales this test knows";
    // The run's environment took effect, or nothing below means anything.
    ASSERT_EQ(GetUserDefaultLCID(), formats_->id) << "Wine did not take the user locale from LC_ALL";
    ASSERT_HRESULT_SUCCEEDED(host_.create(L"CLocalizationManager", manager_.put()));
  }
  // The installed locale with this identifier, by its place in the manager's list.
  Ref<ILocale> fixed(LCID id) {
    // GetLocale takes a position and not an identifier, so the system's list is searched for it.
    // If the identifier is not there, the reference comes back empty.
    std::vector<LCID> all = kztest::installed_locales();
    Ref<ILocale> locale;
    for (size_t i = 0; i < all.size(); ++i) {
      if (all[i] == id) EXPECT_EQ(manager_->GetLocale(static_cast<long>(i), locale.put()), S_OK);
    }
    return locale;
  }

  // Points to a row of kFormats; not owned.
  const Formats* formats_ = nullptr;
  Ref<ILocalizationManager> manager_;
};

using TextRead = HRESULT (STDMETHODCALLTYPE ILocale::*)(BSTR*);
using NumberRead = HRESULT (STDMETHODCALLTYPE ILocale::*)(long*);

TEST_F(UserLocaleTest, TheCurrentLocaleGivesTheUsersFormats) {
  Ref<ILocale> current;
  ASSERT_EQ(manager_->GetCurrentLocale(current.put()), S_OK);
  // Cannot be null here, as SetUp skips the test when no row matches.
  const Formats& f = *formats_;
  struct Text {
    const char* item;
    TextRead read;
    const WCHAR* expected;
  } texts[] = {
      {"country", &ILocale::GetCountryName, f.country},
      {"short date", &ILocale::GetShortDateFormat, f.short_date},
      {"long date", &ILocale::GetLongDateFormat, f.long_date},
      {"time", &ILocale::GetTimeFormat, f.time},
      {"decimal separator", &ILocale::GetDecimalSeparator, f.decimal},
      {"thousands separator", &ILocale::GetThousandsSeparator, f.thousands},
      {"currency symbol", &ILocale::GetCurrencySymbol, f.currency},
      {"international currency", &ILocale::GetInternationalCurrencySymbol, f.international_currency},
  };
  // The trace adds the item's name to a failure, which would otherwise show just the two strings.
  for (const Text& t : texts) {
    SCOPED_TRACE(t.item);
    BSTR text = nullptr;
    ASSERT_EQ((current.get()->*t.read)(&text), S_OK);
    EXPECT_EQ(take(text), t.expected);
  }
  struct Number {
    const char* item;
    NumberRead read;
    long expected;
  } numbers[] = {
      {"currency digits", &ILocale::GetCurrencyDecimalPlaces, f.currency_digits},
      {"first day of the week", &ILocale::GetFirstDayOfWeek, f.first_day},
      {"measurement", &ILocale::GetMeasurementSystem, f.measurement},
  };
  for (const Number& n : numbers) {
    SCOPED_TRACE(n.item);
    // No expected number is -1, so a value left unwritten shows up as a failure.
    long value = -1;
    ASSERT_EQ((current.get()->*n.read)(&value), S_OK);
    EXPECT_EQ(value, n.expected);
  }
  BSTR name = nullptr;
  // Months count from 1 and weekdays from 0 for Sunday, so 3 is March and 1 is Monday. take()
  // frees the first name before the variable is used again.
  ASSERT_EQ(current->GetMonthName(3, VARIANT_FALSE, &name), S_OK);
  EXPECT_EQ(take(name), f.march);
  ASSERT_EQ(current->GetWeekdayName(1, VARIANT_FALSE, &name), S_OK);
  EXPECT_EQ(take(name), f.monday);
}

// A locale of another code page than the user's keeps its own characters.
TEST_F(UserLocaleTest, LocalesOfOtherCodePagesKeepTheirCharacters) {
  // The month getter needs an index and a flag while the currency getter does not, so one method
  // pointer type cannot hold both; this value chooses the call instead.
  enum Item { March, Currency };
  struct Row {
    LCID id;
    const char* what;
    Item item;
    // Which rows are telling depends on the run. Under de-DE, code page 1252 has neither the
    // Cyrillic letters nor U+FFE5. Under ja-JP, code page 932 has both but lacks the a-umlaut of
    // the German month. Text that passed through the user's code page would lose these characters.
    const WCHAR* expected;
  } rows[] = {
      {0x0419, "Russian March", March, L"\u043C\u0430\u0440\u0442"},
      {0x0411, "Japanese currency", Currency, L"\uFFE5"},
      {0x0407, "German March", March, L"M\u00E4rz"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    Ref<ILocale> locale = fixed(row.id);
    // The identifiers are fixed, so these locales must be installed on the system that runs the
    // test, whichever user locale is set.
    ASSERT_TRUE(locale);
    BSTR text = nullptr;
    ASSERT_EQ(row.item == March ? locale->GetMonthName(3, VARIANT_FALSE, &text) : locale->GetCurrencySymbol(&text),
              S_OK);
    EXPECT_EQ(take(text), row.expected);
  }
}

}  // namespace
