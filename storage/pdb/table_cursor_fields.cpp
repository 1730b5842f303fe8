// Schema definition, typed field access and record buffers of TableCursor.
#include <algorithm>
#include <cstring>

#include "storage/pdb/definition_tokens.h"
#include "storage/pdb/field_codec.h"
#include "storage/pdb/table_cursor.h"

namespace kz::pdb {

namespace {

// Either bit turns a non-negative field argument into a question about the schema instead of the
// record.
constexpr int32_t kQueryBits = KZ_PDB_FIELD_NAME | KZ_PDB_FIELD_TYPE;

// Buffer members are in the caller's own byte order.
template <typename T, typename V>
void store_native(uint8_t* member, V value) {
  auto typed = static_cast<T>(value);
  std::memcpy(member, &typed, sizeof typed);
}

template <typename T>
T load_native(const uint8_t* member) {
  T typed;
  std::memcpy(&typed, member, sizeof typed);
  return typed;
}

}  // namespace

// --- Schema -----------------------------------------------------------------

bool TableCursor::replace_schema(const Schema& schema) {
  // Built before anything is changed: a null block leaves the old schema, app info and sort in
  // force.
  std::unique_ptr<Chunk> block = schema.build_app_info(file_->app_info.get());
  if (!block) return fail(KZ_PDB_ERR_INVALID_PARAM);
  file_->app_info = std::move(block);
  schema_ = schema;
  drop_sort();  // the old sort fields need not exist in the new schema
  return succeed();
}

bool TableCursor::create_table(const std::string& table_name, const std::string& definition) {
  if (!can_write()) return fail(KZ_PDB_ERR_DATABASE_NOT_OPEN_FOR_WRITING);
  if (table_name.empty() || definition.empty()) return fail(KZ_PDB_ERR_INVALID_PARAM);
  std::vector<std::string> tokens = split_definition_tokens(definition);
  // Tokens come as name and type in turn, so an odd count leaves a name without a type. Four
  // tokens make two fields, with tokens 1 and 3 as their types.
  if (tokens.empty() || tokens.size() % 2 != 0 || tokens.size() / 2 > UINT16_MAX) return fail(KZ_PDB_ERR_INVALID_PARAM);
  std::vector<FieldDescriptor> fields;
  for (size_t i = 0; i < tokens.size(); i += 2) {
    uint16_t type = field_type_from_keyword(tokens[i + 1]);
    if (type == KZ_PDB_INVALID_FIELD) return fail(KZ_PDB_ERR_INVALID_FIELD_TYPE);
    // Length 0 makes a string field variable, as write_string reads it.
    fields.push_back({type, 0, tokens[i]});
  }
  return replace_schema(Schema::with_fields(table_name, std::move(fields)));
}

bool TableCursor::set_num_fields(int32_t count) {
  if (count < 1 || count > UINT16_MAX) return fail(KZ_PDB_ERR_INVALID_PARAM);
  if (!can_write()) return fail(KZ_PDB_ERR_DATABASE_NOT_OPEN_FOR_WRITING);
  return replace_schema(Schema::numbered(static_cast<size_t>(count)));
}

bool TableCursor::set_field_type(int32_t number, int32_t type, int32_t length) {
  if (!can_write()) return fail(KZ_PDB_ERR_DATABASE_NOT_OPEN_FOR_WRITING);
  // Only a schema still being defined can be changed field by field. A complete one answers with
  // this error even for a bad number, since the test comes first.
  if (complete_schema()) return fail(KZ_PDB_ERR_INVALID_PARAM);
  if (!schema_ || number < 0 || static_cast<size_t>(number) >= schema_->field_count())
    return fail(KZ_PDB_ERR_INVALID_FIELD_NUM);
  if (!is_valid_field_type(static_cast<uint32_t>(type))) return fail(KZ_PDB_ERR_INVALID_FIELD_TYPE);
  if (length < 0 || length > UINT16_MAX) return fail(KZ_PDB_ERR_INVALID_PARAM);
  // Edited as a copy, so a block that cannot be built leaves schema_ agreeing with the app info
  // still in the file.
  Schema changed = *schema_;
  changed.define_field(static_cast<size_t>(number), static_cast<uint16_t>(type), static_cast<uint16_t>(length));
  std::unique_ptr<Chunk> block = changed.build_app_info(file_->app_info.get());
  if (!block) return fail(KZ_PDB_ERR_INVALID_PARAM);
  file_->app_info = std::move(block);
  schema_ = std::move(changed);
  return succeed();
}

int32_t TableCursor::get_num_fields() {
  if (!schema_) return fail(KZ_PDB_ERR_NO_SCHEMA_DEFINED);
  succeed();
  return static_cast<int32_t>(schema_->field_count());
}

// --- Reading fields ---------------------------------------------------------

bool TableCursor::field_query(int32_t field, FieldValue& value) {
  if (!complete_schema()) return fail(KZ_PDB_ERR_NO_SCHEMA_DEFINED);
  if (value.type != ValueType::String) return fail(KZ_PDB_ERR_FIELD_MISMATCH);
  // Masking leaves the plain number: KZ_PDB_FIELD_NAME | 2 asks for the name of field 2. With both
  // bits set, the name is given.
  auto number = static_cast<size_t>(field & ~kQueryBits);
  if (number >= schema_->field_count()) return fail(KZ_PDB_ERR_READ_OUT_OF_BOUNDS);
  const FieldDescriptor& descriptor = schema_->field(number);
  value.text = (field & KZ_PDB_FIELD_NAME) ? descriptor.name : field_type_name(descriptor.type);
  return succeed();
}

bool TableCursor::get_field(int32_t field, int32_t offset, FieldValue& value) {
  // The sign is tested first because a negative field means a raw offset, and -1 has every bit
  // set, the query bits included. Queries need no record, so they go ahead of the checks for one.
  if (field >= 0 && (field & kQueryBits)) return field_query(field, value);
  if (!can_read()) return fail(KZ_PDB_ERR_DATEBASE_NOT_OPEN_FOR_READING);
  if (!has_record()) return fail(KZ_PDB_ERR_NO_RECORD_SELECTED);
  return read_field_value(field, offset, value);
}

// On entry value.type tells which type the caller wants; value is overwritten only on success.
// store_field comes here directly, since read_record has already made get_field's checks.
bool TableCursor::read_field_value(int32_t field, int32_t offset, FieldValue& value) {
  std::optional<ByteView> record = record_data();
  if (!record) return fail(KZ_PDB_ERR_NO_RECORD_SELECTED);
  uint16_t wanted = field_type_of(value.type);
  if (wanted == KZ_PDB_INVALID_FIELD) return fail(KZ_PDB_ERR_FIELD_MISMATCH);
  uint16_t type = wanted;
  uint16_t length = 0;
  size_t at = 0;
  // A negative field reads at a byte offset with the caller's own type. Otherwise the schema gives
  // type and place and offset is ignored, which is why store_field can pass -1.
  if (field < 0) {
    if (offset < 0) return fail(KZ_PDB_ERR_READ_OUT_OF_BOUNDS);
    at = static_cast<size_t>(offset);
  } else {
    if (!schema_ || static_cast<size_t>(field) >= schema_->field_count()) return fail(KZ_PDB_ERR_READ_OUT_OF_BOUNDS);
    if (!schema_->complete()) return fail(KZ_PDB_ERR_NO_SCHEMA_DEFINED);
    type = schema_->field(static_cast<size_t>(field)).type;
    length = schema_->field(static_cast<size_t>(field)).length;
    // The record's bytes are needed because a variable string moves what follows it: "abc" takes 4
    // bytes, "abcdef" 7.
    at = schema_->field_offset(record->data(), record->size(), static_cast<size_t>(field));
  }
  FieldValue stored;
  if (!decode_field(type, length, record->data(), record->size(), at, stored))
    return fail(KZ_PDB_ERR_READ_OUT_OF_BOUNDS);
  ValueType requested = value.type;
  if (type == wanted) {
    value = std::move(stored);
    value.type = requested;
    return succeed();
  }
  // Reading may convert to the requested type if convert_exact has a result; write_field has no
  // such step and demands the field's own type.
  std::optional<FieldValue> converted = convert_exact(stored, type, requested);
  if (!converted) return fail(KZ_PDB_ERR_FIELD_MISMATCH);
  value = *converted;
  return succeed();
}

// --- Writing fields ---------------------------------------------------------

bool TableCursor::write_field(int32_t field, int32_t offset, const FieldValue& value) {
  if (!can_write()) return fail(KZ_PDB_ERR_DATABASE_NOT_OPEN_FOR_WRITING);
  if (!is_working()) return fail(KZ_PDB_ERR_RECORD_NOT_IN_EDITABLE_STATE);
  uint16_t type = field_type_of(value.type);
  uint16_t length = 0;
  size_t at = 0;
  if (field >= 0) {
    if (!schema_ || static_cast<size_t>(field) >= schema_->field_count()) return fail(KZ_PDB_ERR_INVALID_FIELD_NUM);
    if (!schema_->complete()) return fail(KZ_PDB_ERR_NO_SCHEMA_DEFINED);
    const FieldDescriptor& descriptor = schema_->field(static_cast<size_t>(field));
    if (type != descriptor.type) return fail(KZ_PDB_ERR_FIELD_MISMATCH);
    length = descriptor.length;
    // Taken from the working record as it is now, since a string written earlier in the same edit
    // may have shifted this field.
    at = schema_->field_offset(working_->data(), working_->size(), static_cast<size_t>(field));
  } else {
    if (type == KZ_PDB_INVALID_FIELD) return fail(KZ_PDB_ERR_FIELD_MISMATCH);
    if (offset < 0) return fail(KZ_PDB_ERR_WRITE_OUT_OF_BOUNDS);
    at = static_cast<size_t>(offset);
  }
  if (type == KZ_PDB_STRING_FIELD) return write_string(field, at, length, value.text.value_or(""));
  uint8_t bytes[8];
  size_t size = encode_fixed(type, value, bytes);
  return write_bytes(field, at, bytes, size);
}

bool TableCursor::write_bytes(int32_t field, size_t offset, const uint8_t* bytes, size_t size) {
  Chunk& record = *working_;
  // Subtracting after the first test cannot wrap, where offset + size could. In a 10-byte record,
  // 4 bytes at offset 8 are refused because only 2 remain.
  if (offset > record.size() || size > record.size() - offset) return fail(KZ_PDB_ERR_WRITE_OUT_OF_BOUNDS);
  // Compared before the write; afterwards the bytes would always match and no key change would be
  // seen.
  bool changed = std::memcmp(record.data() + offset, bytes, size) != 0;
  record.write(static_cast<int64_t>(offset), bytes, size);
  note_sort_key_change(field, changed);
  return succeed();
}

// A variable string takes exactly its text and NUL: the record grows or shrinks
// at the field so the fields after it keep their values. (An empty text is
// resized too; writing just a NUL in place would leave the old tail to be read
// as the following fields.)
bool TableCursor::write_string(int32_t field, size_t offset, uint16_t length, const std::string& text) {
  Chunk& record = *working_;
  // A NUL ends a stored string, so "ab\0cd" keeps only "ab"; without one, find gives npos and the
  // whole text is taken.
  std::string stored = text.substr(0, text.find('\0'));
  if (length != 0) {
    if (offset > record.size() || length > record.size() - offset) return fail(KZ_PDB_ERR_WRITE_OUT_OF_BOUNDS);
    // One byte is kept for the NUL: with length 5, "abcdefg" becomes "abcd" plus NUL. Shorter text
    // writes only itself and its NUL, and the record is never resized here.
    stored.resize(std::min<size_t>(stored.size(), length - 1u));
    return write_bytes(field, offset, reinterpret_cast<const uint8_t*>(stored.c_str()), stored.size() + 1);
  }
  if (offset > record.size()) return fail(KZ_PDB_ERR_WRITE_OUT_OF_BOUNDS);
  // At the very end of the record there is no old string to measure, so the new one is appended.
  size_t old_size =
      offset == record.size() ? 0 : stored_field_size(KZ_PDB_STRING_FIELD, 0, record.data(), record.size(), offset);
  size_t new_size = stored.size() + 1;
  // memcmp runs only when the sizes are equal, so it compares the old string and not bytes of the
  // next field.
  bool changed = old_size != new_size || std::memcmp(record.data() + offset, stored.c_str(), new_size) != 0;
  // Resizing must come before the write, or a longer text would run over the next field. Replacing
  // "abc" with "hello" takes 4 bytes out and puts 6 in, so a record of 20 bytes becomes 22.
  if (old_size != new_size) record.resize_at(offset, record.size() - old_size + new_size);
  record.write(static_cast<int64_t>(offset), stored.c_str(), new_size);
  note_sort_key_change(field, changed);
  return succeed();
}

void TableCursor::note_sort_key_change(int32_t field, bool changed) {
  // Only a real change to a sort field during an edit counts; writes by raw offset carry a
  // negative field and are passed over. Later writes leave SortKeyChanged alone, because state_ is
  // then no longer Editing.
  if (!changed || !sorted_ || state_ != RecordState::Editing || field < 0) return;
  for (uint16_t sort_field : sort_fields_)
    if (sort_field == field) state_ = RecordState::SortKeyChanged;
}

// --- Record buffers ---------------------------------------------------------

bool TableCursor::store_field(size_t field, uint8_t* member, BufferLayout layout) {
  uint16_t type = schema_->field(field).type;
  FieldValue value;
  value.type = value_type_of(type);
  if (!read_field_value(static_cast<int32_t>(field), -1, value)) return false;
  bool stored = true;
  switch (type) {
    case KZ_PDB_BYTE_FIELD: *member = static_cast<uint8_t>(value.integer); break;
    case KZ_PDB_INTEGER_FIELD: store_native<int16_t>(member, value.integer); break;
    case KZ_PDB_LONG_FIELD: store_native<int32_t>(member, value.integer); break;
    case KZ_PDB_FLOAT_FIELD: store_native<float>(member, value.real); break;
    case KZ_PDB_DOUBLE_FIELD: store_native<double>(member, value.real); break;
    case KZ_PDB_CURRENCY_FIELD: store_native<int64_t>(member, value.integer); break;
    case KZ_PDB_BOOLEAN_FIELD:
      // Desktop Booleans are 16 bits with -1 for true: a stored 1 becomes -1 there and stays 1 in
      // the device layout's byte.
      if (layout == BufferLayout::Desktop)
        store_native<int16_t>(member, value.integer ? -1 : 0);
      else
        *member = static_cast<uint8_t>(value.integer);
      break;
    case KZ_PDB_STRING_FIELD: stored = converter_ && converter_->store_string(member, *value.text, layout); break;
    default: stored = converter_ && converter_->store_date(member, static_cast<uint32_t>(value.integer), layout); break;
  }
  return stored ? succeed() : fail(KZ_PDB_ERR_MEM);
}

bool TableCursor::load_field(size_t field, const uint8_t* member, BufferLayout layout) {
  uint16_t type = schema_->field(field).type;
  FieldValue value;
  value.type = value_type_of(type);
  bool loaded = true;
  switch (type) {
    case KZ_PDB_BYTE_FIELD: value.integer = *member; break;
    case KZ_PDB_INTEGER_FIELD: value.integer = load_native<int16_t>(member); break;
    case KZ_PDB_LONG_FIELD: value.integer = load_native<int32_t>(member); break;
    case KZ_PDB_FLOAT_FIELD: value.real = load_native<float>(member); break;
    case KZ_PDB_DOUBLE_FIELD: value.real = load_native<double>(member); break;
    case KZ_PDB_CURRENCY_FIELD: value.integer = load_native<int64_t>(member); break;
    case KZ_PDB_BOOLEAN_FIELD:
      // The low byte of -1 is 255, so a desktop true becomes 255 in value.integer and false stays
      // 0.
      value.integer = layout == BufferLayout::Desktop ? (load_native<int16_t>(member) & 0xFF) : *member;
      break;
    case KZ_PDB_STRING_FIELD: {
      std::string text;
      loaded = converter_ && converter_->load_string(member, layout, text);
      value.text = std::move(text);
      break;
    }
    default: {
      uint32_t seconds = 0;
      loaded = converter_ && converter_->load_date(member, layout, seconds);
      value.integer = seconds;
      break;
    }
  }
  if (!loaded) return fail(KZ_PDB_ERR_COULD_NOT_CONVERT_STRING);
  return write_field(static_cast<int32_t>(field), -1, value);
}

bool TableCursor::read_record(void* buffer, BufferLayout layout) {
  if (!can_read()) return fail(KZ_PDB_ERR_DATEBASE_NOT_OPEN_FOR_READING);
  if (!complete_schema()) return fail(KZ_PDB_ERR_NO_SCHEMA_DEFINED);
  if (!has_record()) return fail(KZ_PDB_ERR_NO_RECORD_SELECTED);
  RecordBufferLayout members;
  if (!RecordBufferLayout::compute(*schema_, layout, members)) return fail(KZ_PDB_ERR_INVALID_FIELD_TYPE);
  auto* base = static_cast<uint8_t*>(buffer);
  for (size_t i = 0; i < schema_->field_count(); ++i)
    if (!store_field(i, base + members.member_offset(i), layout)) return false;
  return succeed();
}

bool TableCursor::write_record(const void* buffer, BufferLayout layout) {
  if (!can_write()) return fail(KZ_PDB_ERR_DATABASE_NOT_OPEN_FOR_WRITING);
  if (!complete_schema()) return fail(KZ_PDB_ERR_NO_SCHEMA_DEFINED);
  if (!is_working()) return fail(KZ_PDB_ERR_RECORD_NOT_IN_EDITABLE_STATE);
  RecordBufferLayout members;
  if (!RecordBufferLayout::compute(*schema_, layout, members)) return fail(KZ_PDB_ERR_INVALID_FIELD_TYPE);
  const auto* base = static_cast<const uint8_t*>(buffer);
  // Each write finds its place in the current working record, so a string that grows does not
  // misplace the next field. A failure leaves the earlier fields written there.
  for (size_t i = 0; i < schema_->field_count(); ++i)
    if (!load_field(i, base + members.member_offset(i), layout)) return false;
  return succeed();
}

// Reads up to count records from the current one on, one structure after another. When count is
// reached the cursor stays on the last record read: asking for 3 from record 0 delivers records 0,
// 1 and 2 and ends on 2. The caller has to move on before the next call, or that record is read
// again.
int32_t TableCursor::bulk_read(int32_t count, void* buffer, BufferLayout layout) {
  if (!complete_schema()) return fail(KZ_PDB_ERR_NO_SCHEMA_DEFINED);
  RecordBufferLayout members;
  if (!RecordBufferLayout::compute(*schema_, layout, members)) return fail(KZ_PDB_ERR_INVALID_FIELD_TYPE);
  auto* base = static_cast<uint8_t*>(buffer);
  int32_t read = 0;
  while (read < count && read_record(base + members.structure_size() * static_cast<size_t>(read), layout)) {
    ++read;
    if (read < count && !move_next()) break;
  }
  // A short read counts as success, which also covers the error of the move or read that ended it.
  // When the first read fails, its error stands and 0 is returned.
  if (read > 0) succeed();
  return read;
}

}  // namespace kz::pdb
