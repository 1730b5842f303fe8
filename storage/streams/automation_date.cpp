/*
 * Converts between automation dates and calendar fields by way of a whole day number and a count
 * of milliseconds within that day. Day numbers pass through an offset to days since 1970, on which
 * the two calendar helpers work as inverses. Both directions treat dates before day 0 specially,
 * because there the fraction is added to the size of the number and not to its value.
 */
#include "storage/streams/automation_date.h"

#include <cmath>
#include <cstdint>

namespace kz::streams {
namespace {

constexpr double kFirstDate = -657434.0;  // 1 January 100
constexpr double kLastDate = 2958466.0;   // 1 January 10000
constexpr int64_t kMillisecondsPerDay = 86400000;
constexpr int64_t kDaysFrom1970To1899 = -25569;  // day 0 is 30 December 1899

// Rounds towards minus infinity where C++ division truncates: -1 by 400 gives -1, not 0, which
// keeps the remainders below from going negative.
int64_t floor_divide(int64_t a, int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }

// Gregorian calendar over days since 1 January 1970.
int64_t days_from_civil(int64_t year, int64_t month, int64_t day) {
  // Months outside 1 to 12 carry into the year: month 14 becomes February of the next year, month
  // 0 December of the one before.
  year += floor_divide(month - 1, 12);
  month = month - 1 - 12 * floor_divide(month - 1, 12) + 1;
  // Years are counted from March, so a leap day falls at the end of its year.
  year -= month <= 2;
  const int64_t era = floor_divide(year, 400);
  const int64_t year_of_era = year - era * 400;
  const int64_t day_of_year = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
  const int64_t day_of_era = year_of_era * 365 + year_of_era / 4 - year_of_era / 100 + day_of_year;
  return era * 146097 + day_of_era - 719468;
}

void civil_from_days(int64_t days, StreamDateTime& value) {
  // Day 0 moves to 1 March of year 0, the start of a 400-year era of 146097 days. For -25569 this
  // gives 693899, era 4, year 299 of it and day 304, which is 30 December 1899.
  days += 719468;
  const int64_t era = floor_divide(days, 146097);
  const int64_t day_of_era = days - era * 146097;
  const int64_t year_of_era = (day_of_era - day_of_era / 1460 + day_of_era / 36524 - day_of_era / 146096) / 365;
  const int64_t day_of_year = day_of_era - (365 * year_of_era + year_of_era / 4 - year_of_era / 100);
  const int64_t month_index = (5 * day_of_year + 2) / 153;
  value.day = static_cast<int32_t>(day_of_year - (153 * month_index + 2) / 5 + 1);
  value.month = static_cast<int32_t>(month_index < 10 ? month_index + 3 : month_index - 9);
  value.year = static_cast<int32_t>(year_of_era + era * 400 + (value.month <= 2));
}

}  // namespace

Status date_time_from_automation_date(double date, StreamDateTime& value) {
  // Written as a negated range so that NaN, which fails both comparisons, is refused as well.
  if (!(date >= kFirstDate && date < kLastDate)) return kInvalidArgument;
  // Before day 0 the whole part counts days back and the fraction still runs forward.
  const double whole = std::trunc(date);
  int64_t day = static_cast<int64_t>(whole);
  // For -1.25 the whole part is -1 and the fraction 0.25, so the result is 06:00 on 29 December
  // 1899.
  int64_t milliseconds = std::llround(std::fabs(date - whole) * kMillisecondsPerDay);
  // Rounding can reach a full day, which must become midnight of the next day because hour 24 is
  // no valid field. Adding one is right before day 0 too, since day numbers themselves run
  // forward.
  if (milliseconds == kMillisecondsPerDay) {
    ++day;
    milliseconds = 0;
  }
  StreamDateTime result;
  civil_from_days(day + kDaysFrom1970To1899, result);
  result.hour = static_cast<int32_t>(milliseconds / 3600000);
  result.minute = static_cast<int32_t>(milliseconds / 60000 % 60);
  result.second = static_cast<int32_t>(milliseconds / 1000 % 60);
  result.millisecond = static_cast<int32_t>(milliseconds % 1000);
  value = result;
  return kOk;
}

double automation_date_from_date_time(const StreamDateTime& value) {
  const int64_t day = days_from_civil(value.year, value.month, value.day) - kDaysFrom1970To1899;
  const int64_t milliseconds =
      int64_t{value.hour} * 3600000 + int64_t{value.minute} * 60000 + int64_t{value.second} * 1000 + value.millisecond;
  const double time = static_cast<double>(milliseconds) / kMillisecondsPerDay;
  // The time is subtracted before day 0 to mirror the reading side: day -1 at 06:00 gives -1.25,
  // not -0.75.
  return day >= 0 ? day + time : day - time;
}

}  // namespace kz::streams
