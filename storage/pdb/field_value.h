#pragma once
// A typed value crossing the engine's surface. The type codes are the automation
// variant codes the manager passes through; strings are 8-bit text.
#include <cstdint>
#include <optional>
#include <string>

namespace kz::pdb {

enum class ValueType : uint16_t {
  Empty = 0,
  Integer = 2,  // 16-bit
  Long = 3,     // 32-bit
  Single = 4,
  Double = 5,
  Currency = 6,  // 64-bit, value x 10000
  Date = 7,      // here: unsigned Palm seconds
  String = 8,
  Boolean = 11,  // 0 or 255 as stored
  SignedByte = 16,
  Byte = 17,
};

struct FieldValue {
  ValueType type = ValueType::Empty;
  int64_t integer = 0;              // every integer type, Boolean, date and currency
  double real = 0;                  // single and double
  std::optional<std::string> text;  // absent: a missing string

  static FieldValue of_integer(ValueType type, int64_t value) { return {type, value, 0, {}}; }
  static FieldValue of_real(ValueType type, double value) { return {type, 0, value, {}}; }
  static FieldValue of_text(std::string value) { return {ValueType::String, 0, 0, std::move(value)}; }
};

}  // namespace kz::pdb
