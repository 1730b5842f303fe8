/*
 * Checks the conversion between automation dates, which count days from 30 December 1899, and
 * calendar fields down to the millisecond. A table runs both directions; separate tests take the
 * values that work one way or are refused.
 */
#include "storage/streams/automation_date.h"

#include <gtest/gtest.h>

#include <cmath>

namespace kz::streams {
namespace {

struct DateCase {
  double date;
  StreamDateTime fields;
};

TEST(AutomationDate, ConvertsBothWaysAcrossDayZero) {
  // The fraction counts forward even for negative dates: -1.25 is day -1, 29 December, plus a
  // quarter day, so 06:00. Date 0 pairs with empty fields, not with midnight of 30 December 1899.
  const DateCase cases[] = {
      {0.0, {}},
      {0.5, {1899, 12, 30, 12, 0, 0, 0}},
      {-1.25, {1899, 12, 29, 6, 0, 0, 0}},
      {1.0, {1899, 12, 31, 0, 0, 0, 0}},
      {60.0, {1900, 2, 28, 0, 0, 0, 0}},
      {45351.5, {2024, 2, 29, 12, 0, 0, 0}},
      {36526.0 + 0.5 / 86400, {2000, 1, 1, 0, 0, 0, 500}},
      {2958465.0, {9999, 12, 31, 0, 0, 0, 0}},
      {-657434.0, {100, 1, 1, 0, 0, 0, 0}},
  };
  for (const auto& c : cases) {
    StreamDateTime fields;
    ASSERT_EQ(date_time_from_automation_date(c.date, fields), kOk) << c.date;
    EXPECT_EQ(fields, c.fields) << c.date;
    EXPECT_DOUBLE_EQ(automation_date_from_date_time(c.fields), c.date) << c.date;
  }
}

TEST(AutomationDate, MinusAHalfIsNoonOfDayZero) {
  StreamDateTime fields;
  // Checked in one direction only: 0.5 names the same moment, and the way back gives 0.5.
  ASSERT_EQ(date_time_from_automation_date(-0.5, fields), kOk);
  EXPECT_EQ(fields, (StreamDateTime{1899, 12, 30, 12, 0, 0, 0}));
}

TEST(AutomationDate, LastMillisecondOfADayStaysOnThatDay) {
  StreamDateTime fields;
  // Time is rounded to whole milliseconds: 0.4 ms before midnight becomes the next day's midnight,
  // while a full millisecond before it stays 23:59:59.999.
  ASSERT_EQ(date_time_from_automation_date(1.0 - 0.4 / 86400000, fields), kOk);
  EXPECT_EQ(fields, (StreamDateTime{1899, 12, 31, 0, 0, 0, 0}));
  ASSERT_EQ(date_time_from_automation_date(1.0 - 1.0 / 86400000, fields), kOk);
  EXPECT_EQ(fields, (StreamDateTime{1899, 12, 30, 23, 59, 59, 999}));
}

TEST(AutomationDate, RefusesDatesOutsideTheCalendar) {
  StreamDateTime fields{2000, 1, 1, 0, 0, 0, 0};
  // The first two lie one day outside the accepted ends, -657434 and 2958465. A refused date must
  // leave the caller's fields as they were.
  for (double bad : {-657435.0, 2958466.0, std::nan(""), 1e300}) {
    EXPECT_EQ(date_time_from_automation_date(bad, fields), kInvalidArgument) << bad;
    EXPECT_EQ(fields.year, 2000);
  }
}

}  // namespace
}  // namespace kz::streams
