#pragma once
// The value types of the typed stream format and the plain forms the engine
// moves them in.
#include <cstdint>
#include <string>

namespace kz::streams {

enum TypedStreamTypeConstants : uint8_t {
  TST_CLASS_BOOLEAN = 1,
  TST_CLASS_BYTE = 2,
  TST_CLASS_CURRENCY = 3,
  TST_CLASS_IDATETIME = 4,
  TST_CLASS_DOUBLE = 5,
  TST_CLASS_INTEGER = 6,
  TST_CLASS_ISTRING = 7,
  TST_CLASS_LONG = 8,
  TST_CLASS_SINGLE = 9,
  TST_LOCAL_CONTEXT = 128,
  TST_LOCAL_BOOLEAN = 129,
  TST_LOCAL_BYTE = 130,
  TST_LOCAL_CURRENCY = 131,
  TST_LOCAL_IDATETIME = 132,
  TST_LOCAL_DOUBLE = 133,
  TST_LOCAL_INTEGER = 134,
  TST_LOCAL_ISTRING = 135,
  TST_LOCAL_LONG = 136,
  TST_LOCAL_SINGLE = 137,
  TST_VERSION_SPECIFIC = 128,
};

enum class TextWidth : uint8_t { Narrow, Wide };

// Text in the width its host string holds it; narrow units stay below 256.
struct StreamText {
  TextWidth width = TextWidth::Narrow;
  std::u16string units;
};

// The defaults are the value written for a missing date-time.
struct StreamDateTime {
  int32_t year = 1899;
  int32_t month = 12;
  int32_t day = 30;
  int32_t hour = 0;
  int32_t minute = 0;
  int32_t second = 0;
  int32_t millisecond = 0;
};

inline bool operator==(const StreamDateTime& a, const StreamDateTime& b) {
  return a.year == b.year && a.month == b.month && a.day == b.day && a.hour == b.hour && a.minute == b.minute &&
         a.second == b.second && a.millisecond == b.millisecond;
}

}  // namespace kz::streams
