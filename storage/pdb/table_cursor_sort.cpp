// Sort definitions and finding of TableCursor.
#include <new>

#include "storage/pdb/definition_tokens.h"
#include "storage/pdb/field_codec.h"
#include "storage/pdb/record_order.h"
#include "storage/pdb/sort_info.h"
#include "storage/pdb/table_cursor.h"

namespace kz::pdb {

namespace {

// The low 24 bits carry the field number and the top 8 are flags: 0x01000002 means field 2 with a
// flag set.
constexpr int32_t kFieldBits = 0x00FFFFFF;

// Folds ASCII A to Z only, so other letters must match byte for byte.
bool starts_with_ignoring_case(const std::string& name, const std::string& prefix) {
  if (prefix.size() > name.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i) {
    auto fold = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
    if (fold(name[i]) != fold(prefix[i])) return false;
  }
  return true;
}

}  // namespace

// Reorders the records in place and turns a failed allocation into false, leaving each caller to
// choose its own error code. The sort definition is not touched here.
bool TableCursor::sort_now(const std::vector<uint16_t>& fields) {
  release_record();
  try {
    sort_records(file_->records, *schema_, fields);
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}

// Forgets the definition only; the records stay in the order they have. A caller that wants
// creation order back must call restore_creation_order first.
void TableCursor::drop_sort() {
  file_->sort_info.reset();
  sort_fields_.clear();
  sorted_ = false;
}

bool TableCursor::restore_creation_order() {
  release_record();
  try {
    sort_by_unique_id(file_->records);
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}

bool TableCursor::set_sort_field(int32_t field) {
  if (field == -1) {
    // Reordering comes before drop_sort, so when memory runs out the sort definition is still in
    // place.
    if (sorted_ && !restore_creation_order()) return fail(KZ_PDB_ERR_MEM);
    drop_sort();
    move_first();
    return succeed();
  }
  // True only for a single-field sort on this very field; a sort on fields 2 and 3 does not count
  // as a sort on 2.
  bool already = sorted_ && sort_fields_.size() == 1 && sort_fields_[0] == (field & kFieldBits);
  if (!can_write()) {
    // Without write access the call can only confirm the sort already in force, and a set top bit
    // is refused even then.
    if (!already || (field & ~kFieldBits)) return fail(KZ_PDB_ERR_DATABASE_NOT_OPEN_FOR_WRITING);
    move_first();
    return succeed();
  }
  if (!complete_schema()) return fail(KZ_PDB_ERR_NO_SCHEMA_DEFINED);
  auto number = static_cast<size_t>(field & kFieldBits);
  // The range check runs on the full 24-bit number, before it is narrowed to 16 bits below;
  // otherwise 0x10002 would pass as field 2.
  if (number >= schema_->field_count()) return fail(KZ_PDB_ERR_INVALID_PARAM);
  if (!already) {
    std::vector<uint16_t> fields{static_cast<uint16_t>(number)};
    // With a top bit set the caller vouches that the records are in order already.
    if ((field & ~kFieldBits) == 0 && !sort_now(fields)) return fail(KZ_PDB_ERR_CAN_NOT_OPEN);
    // The stored sort info is built before the vector is moved into sort_fields_, which empties
    // it.
    file_->sort_info = build_sort_info(fields);
    sort_fields_ = std::move(fields);
    sorted_ = true;
  }
  move_first();
  return succeed();
}

// Resolves each token to the first field whose name begins with it, and falls back to a leading
// digit only when no name matches. With fields Name and City, "c" gives 1 and "0" gives 0. One
// unresolved token rejects the whole list.
std::optional<std::vector<uint16_t>> TableCursor::resolve_sort_tokens(const std::vector<std::string>& tokens) {
  std::vector<uint16_t> fields;
  for (const std::string& token : tokens) {
    std::optional<uint16_t> found;
    for (size_t i = 0; i < schema_->field_count() && !found; ++i)
      if (starts_with_ignoring_case(schema_->field(i).name, token)) found = static_cast<uint16_t>(i);
    if (!found && token[0] >= '0' && token[0] <= '9' && static_cast<size_t>(token[0] - '0') < schema_->field_count())
      found = static_cast<uint16_t>(token[0] - '0');
    if (!found) return std::nullopt;
    fields.push_back(*found);
  }
  return fields;
}

bool TableCursor::set_sort(const std::string& sort_text) {
  if (!complete_schema()) return fail(KZ_PDB_ERR_NO_SCHEMA_DEFINED);
  std::vector<std::string> tokens = split_definition_tokens(sort_text);
  if (tokens.empty()) {
    drop_sort();
    return succeed();
  }
  std::optional<std::vector<uint16_t>> fields = resolve_sort_tokens(tokens);
  // Tested before write access, so a read-only database can be asked again for the sort it already
  // has.
  if (fields && sorted_ && *fields == sort_fields_) {
    move_first();
    return succeed();
  }
  if (!can_write()) return fail(KZ_PDB_ERR_DATABASE_NOT_OPEN_FOR_WRITING);
  release_record();
  // Reported after the write check, so a read-only database answers with the access error even
  // when a name is wrong. The previous sort remains defined.
  if (!fields) return fail(KZ_PDB_ERR_INVALID_FIELD_NAME);
  if (!sort_now(*fields)) return fail(KZ_PDB_ERR_UNABLE_TO_CREATE_SORT_INDEX);
  file_->sort_info = build_sort_info(*fields);
  sort_fields_ = std::move(*fields);
  sorted_ = true;
  current_ = 0;
  move_first();
  return succeed();
}

int32_t TableCursor::get_sort_fields() {
  if (!schema_) return fail(KZ_PDB_ERR_NO_SCHEMA_DEFINED);
  if (!sorted_) return fail(KZ_PDB_ERR_NO_SORT_DEFINED);
  succeed();
  // Only the leading field is returned, even when set_sort was given several.
  return sort_fields_.front();
}

bool TableCursor::find_record_by_field(int32_t field, const FieldValue& value) {
  if (!complete_schema()) return fail(KZ_PDB_ERR_NO_SCHEMA_DEFINED);
  if (field < 0 || static_cast<size_t>(field) >= schema_->field_count()) return fail(KZ_PDB_ERR_INVALID_FIELD_NUM);
  if (value.type == ValueType::String && !value.text) return fail(KZ_PDB_ERR_COULD_NOT_CONVERT_STRING);
  if (field_type_of(value.type) != schema_->field(static_cast<size_t>(field)).type)
    return fail(KZ_PDB_ERR_FIELD_MISMATCH);
  auto number = static_cast<uint16_t>(field);
  // Binary search needs the records ordered by this field first; a later field of a compound sort
  // is ordered only within equal leading values, so it gets the linear scan.
  if (sorted_ && sort_fields_.front() == number) return find_binary(number, value);
  return find_linear(number, value);
}

// Halves the range [low, high) until a record equals the value. For keys 3, 5, 5, 5, 9 and value
// 5, the first probe is index 2, and stepping back ends at index 1.
bool TableCursor::find_binary(uint16_t field, const FieldValue& value) {
  RecordOrder order(*schema_, sort_fields_);
  const auto& records = file_->records;
  size_t low = 0;
  size_t high = records.size();
  std::optional<size_t> probe;
  while (low < high) {
    probe = (low + high) / 2;
    int result = order.compare_to_value(records[*probe], field, value);
    // A probe can land anywhere in a run of equal keys, so it walks back to the first of them.
    if (result == 0) {
      while (*probe > 0 && order.compare_to_value(records[*probe - 1], field, value) == 0) --*probe;
      return goto_index(static_cast<int64_t>(*probe));
    }
    if (result > 0)
      high = *probe;
    else
      low = *probe + 1;
  }
  // A miss still moves the cursor to the last record compared: in 3, 5, 5, 5, 9 a search for 4
  // probes 2, 1, 0 and stays at 0. With no records there is no probe and no move.
  if (probe) goto_index(static_cast<int64_t>(*probe));
  return fail(KZ_PDB_ERR_CAN_NOT_FIND);
}

bool TableCursor::find_linear(uint16_t field, const FieldValue& value) {
  size_t found = find_first_equal(file_->records, *schema_, field, value);
  // SIZE_MAX means no match; unlike find_binary, a miss here does not move to a nearby record.
  if (found != SIZE_MAX) return goto_index(static_cast<int64_t>(found));
  return fail(KZ_PDB_ERR_CAN_NOT_FIND);
}

}  // namespace kz::pdb
