/*
 * Converts Boolean, currency, date and string arguments to the engine's typed values and back.
 * Incoming conversions return a kind beside the value, so a caller must look at the kind before
 * using it; outgoing ones write through the result pointer and return an HRESULT.
 */
#include "storage/pdb_manager/automation_fields.h"

#include "storage/pdb_manager/palm_date.h"

namespace kz {

IncomingValue BooleanField::incoming(VARIANT_BOOL value, TextEncoding) {
  // VARIANT_TRUE is -1, so its low byte is stored as 255; outgoing turns any nonzero number back
  // into VARIANT_TRUE.
  return {IncomingKind::Value, pdb::FieldValue::of_integer(kValueType, static_cast<uint8_t>(value))};
}

HRESULT BooleanField::outgoing(const pdb::FieldValue& value, TextEncoding, VARIANT_BOOL* result) {
  *result = value.integer ? VARIANT_TRUE : VARIANT_FALSE;
  return S_OK;
}

IncomingValue CurrencyField::incoming(CURRENCY value, TextEncoding) {
  // The scaled integer passes unchanged, with no rounding through a double: 1.5 travels as 15000.
  return {IncomingKind::Value, pdb::FieldValue::of_integer(kValueType, value.int64)};
}

HRESULT CurrencyField::outgoing(const pdb::FieldValue& value, TextEncoding, CURRENCY* result) {
  result->int64 = value.integer;
  return S_OK;
}

IncomingValue DateField::incoming(DATE value, TextEncoding) {
  PalmDate date = palm_date_of(value);
  auto kind = date.kind == PalmDateKind::NoDate       ? IncomingKind::NoValue
              : date.kind == PalmDateKind::OutOfRange ? IncomingKind::DateOutOfRange
                                                      : IncomingKind::Value;
  // The seconds are passed along for every kind, since a write may still need them when the date
  // itself was refused.
  return {kind, pdb::FieldValue::of_integer(kValueType, date.seconds)};
}

HRESULT DateField::outgoing(const pdb::FieldValue& value, TextEncoding, DATE* result) {
  *result = automation_date_of(static_cast<uint32_t>(value.integer));
  return S_OK;
}

IncomingValue StringField::incoming(BSTR value, TextEncoding encoding) {
  std::string text;
  if (!narrow_bstr(value, encoding, text)) return {IncomingKind::Unconvertible, {}};
  return {IncomingKind::Value, pdb::FieldValue::of_text(std::move(text))};
}

HRESULT StringField::outgoing(const pdb::FieldValue& value, TextEncoding encoding, BSTR* result) {
  *result = bstr_of_text(value.text.value_or(std::string()), encoding);
  // Absent text becomes an empty BSTR, which is not null, so null here can only mean failure. The
  // caller owns the string.
  return *result ? S_OK : E_OUTOFMEMORY;
}

}  // namespace kz
