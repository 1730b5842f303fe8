#include "storage/pdb_manager/palm_date.h"

#include <cmath>

namespace kz {

namespace {

constexpr double kPalmEpochDay = 1462.0;  // 1 January 1904 counted from 30 December 1899
constexpr double kSecondsPerDay = 86400.0;
// 6 February 2040 06:28:15, the all-ones value, is refused like every later second.
constexpr double kFirstRefusedSecond = 4294967295.0;

}  // namespace

PalmDate palm_date_of(DATE date) {
  if (date == 0) return {PalmDateKind::NoDate, 0};
  if (std::isnan(date)) return {PalmDateKind::OutOfRange, 0};
  // Automation dates before day 0 count their fraction backwards, but all of them
  // lie before 1904, where the simple linear reading below is never used.
  if (date < kPalmEpochDay) return {PalmDateKind::Seconds, 0};
  double seconds = std::round((date - kPalmEpochDay) * kSecondsPerDay);
  if (seconds >= kFirstRefusedSecond) return {PalmDateKind::OutOfRange, 0};
  return {PalmDateKind::Seconds, static_cast<uint32_t>(seconds)};
}

DATE automation_date_of(uint32_t palm_seconds) { return kPalmEpochDay + palm_seconds / kSecondsPerDay; }

}  // namespace kz
