#pragma once
// Field types, their stored sizes and their big-endian encoding inside a record.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "storage/pdb/field_value.h"
#include "storage/pdb/pdb_constants.h"

namespace kz::pdb {

bool is_valid_field_type(uint32_t type);
// Bytes a value of the type takes; 0 for strings, whose size depends on the record.
size_t fixed_field_size(uint16_t type);
// The length used for the minimum record size when a field's own length is below 1.
uint16_t default_field_length(uint16_t type);
// The field type an automation value writes to, or KZ_PDB_INVALID_FIELD.
uint16_t field_type_of(ValueType type);
// The automation value a field type reads as.
ValueType value_type_of(uint16_t field_type);
const char* field_type_name(uint16_t type);
// Matches a definition keyword without regard to case; KZ_PDB_INVALID_FIELD when unknown.
uint16_t field_type_from_keyword(const std::string& keyword);

// The size a field takes at `offset` of a record: its fixed size, its length for
// a fixed string, else the text up to and with its NUL (or to the record's end).
size_t stored_field_size(uint16_t type, uint16_t length, const uint8_t* record, size_t size, size_t offset);

// Reads the field as its own type; fails when it runs past the record.
bool decode_field(uint16_t type, uint16_t length, const uint8_t* record, size_t size, size_t offset, FieldValue& value);
// Reads a fixed-size field's value at `at` (fixed_field_size(type) bytes must be
// there): integers, Booleans, dates and currency into `integer`, single and
// double into `real`.
void decode_number(uint16_t type, const uint8_t* at, int64_t& integer, double& real);
// The stored bytes of a fixed-size value (not strings); returns the byte count.
size_t encode_fixed(uint16_t type, const FieldValue& value, uint8_t* out);

// Reinterprets `value` as `wanted` when both are integers of the same width.
std::optional<FieldValue> convert_exact(const FieldValue& value, uint16_t from, ValueType wanted);

}  // namespace kz::pdb
