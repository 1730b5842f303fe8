#pragma once
// The nine automation types of the field methods and how each crosses to the
// engine's typed values: Booleans as their low byte, currency as its 64-bit
// count of ten-thousandths, dates as Palm seconds, strings as 8-bit text.
#include <windows.h>
#include <cstdint>
#include <type_traits>

#include "kzcore.h"
#include "storage/pdb/field_value.h"
#include "storage/pdb_manager/database_text.h"

namespace kz {

enum class IncomingKind : uint8_t {
  Value,
  NoValue,         // the zero date: nothing to write or find
  DateOutOfRange,  // value holds the 0 that a write stores
  Unconvertible,   // text without a byte for a character
};

struct IncomingValue {
  IncomingKind kind;
  pdb::FieldValue value;
};

// Integers travel in the value's integer, single and double in its real.
template <typename T, pdb::ValueType kType>
struct NumberField {
  using Automation = T;
  static constexpr pdb::ValueType kValueType = kType;
  static constexpr bool kReal = std::is_floating_point_v<T>;
  static IncomingValue incoming(T value, TextEncoding) {
    return {IncomingKind::Value, kReal ? pdb::FieldValue::of_real(kType, static_cast<double>(value))
                                       : pdb::FieldValue::of_integer(kType, static_cast<int64_t>(value))};
  }
  static HRESULT outgoing(const pdb::FieldValue& value, TextEncoding, T* result) {
    *result = kReal ? static_cast<T>(value.real) : static_cast<T>(value.integer);
    return S_OK;
  }
};

using ByteField = NumberField<BYTE, pdb::ValueType::Byte>;
using IntegerNumberField = NumberField<short, pdb::ValueType::Integer>;
using LongField = NumberField<long, pdb::ValueType::Long>;
using SingleField = NumberField<float, pdb::ValueType::Single>;
using DoubleField = NumberField<double, pdb::ValueType::Double>;

struct BooleanField {
  using Automation = VARIANT_BOOL;
  static constexpr pdb::ValueType kValueType = pdb::ValueType::Boolean;
  static IncomingValue incoming(VARIANT_BOOL value, TextEncoding);
  static HRESULT outgoing(const pdb::FieldValue& value, TextEncoding, VARIANT_BOOL* result);
};

struct CurrencyField {
  using Automation = CURRENCY;
  static constexpr pdb::ValueType kValueType = pdb::ValueType::Currency;
  static IncomingValue incoming(CURRENCY value, TextEncoding);
  static HRESULT outgoing(const pdb::FieldValue& value, TextEncoding, CURRENCY* result);
};

struct DateField {
  using Automation = DATE;
  static constexpr pdb::ValueType kValueType = pdb::ValueType::Date;
  static IncomingValue incoming(DATE value, TextEncoding);
  static HRESULT outgoing(const pdb::FieldValue& value, TextEncoding, DATE* result);
};

struct StringField {
  using Automation = BSTR;
  static constexpr pdb::ValueType kValueType = pdb::ValueType::String;
  // A missing BSTR is the empty text.
  static IncomingValue incoming(BSTR value, TextEncoding encoding);
  static HRESULT outgoing(const pdb::FieldValue& value, TextEncoding encoding, BSTR* result);
};

}  // namespace kz
