#pragma once
// Automation dates to and from the unsigned Palm seconds the databases store.
#include <windows.h>
#include <oleauto.h>
#include <cstdint>

namespace kz {

enum class PalmDateKind : uint8_t {
  Seconds,     // a storable date
  NoDate,      // the zero automation date: nothing to write or find
  OutOfRange,  // at or after the last second the format can hold
};

struct PalmDate {
  PalmDateKind kind;
  uint32_t seconds;  // 0 unless kind is Seconds
};

// Dates before 1 January 1904 are its first second; times round to the nearest second.
PalmDate palm_date_of(DATE date);
DATE automation_date_of(uint32_t palm_seconds);

}  // namespace kz
