/*
 * Converts the table schema between its block form and memory. After the categories come a 24-byte
 * header, one 6-byte descriptor per field and then the NUL-terminated names, reached by 16-bit
 * offsets from the start of the schema. parse reads this form and build_app_info writes it, while
 * define_field keeps the count of defined fields and the minimum record size in step. field_offset
 * uses the fields to find a place inside a record.
 */
#include "storage/pdb/schema.h"

#include <algorithm>
#include <cstring>

#include "storage/big_endian.h"
#include "storage/pdb/field_codec.h"

namespace kz::pdb {

namespace {

constexpr char kTag[] = "QUORVEX2";
constexpr size_t kTagSize = 8;
// Tag at 0, schema size at 12, table name offset at 14, field count at 16, minimum record size at
// 18.
constexpr size_t kFixedPart = 24;
// Name offset, type and length, two bytes each.
constexpr size_t kDescriptorSize = 6;
// The block must be longer than this for a schema to be looked for.
constexpr size_t kMinSchemaBlock = 300;

// The NUL-terminated text at `offset`, if it ends inside the block.
bool text_at(const uint8_t* schema, size_t size, size_t offset, std::string& text) {
  if (offset >= size) return false;
  const void* nul = std::memchr(schema + offset, 0, size - offset);
  if (!nul) return false;
  text.assign(reinterpret_cast<const char*>(schema + offset), static_cast<const uint8_t*>(nul) - (schema + offset));
  return true;
}

size_t round_up4(size_t size) { return (size + 3) & ~static_cast<size_t>(3); }

}  // namespace

Schema::Found Schema::parse(const Chunk& app_info, Schema& schema) {
  // A longer block has at least 25 bytes after the categories, so the tag and the whole header can
  // be read without further checks.
  if (app_info.size() <= kMinSchemaBlock) return Found::None;
  const uint8_t* at = app_info.data() + kCategoryBlockSize;
  if (std::memcmp(at, kTag, kTagSize) != 0) return Found::None;
  size_t size = app_info.size() - kCategoryBlockSize;
  size_t count = load_u16(at + 16);
  if (kFixedPart + kDescriptorSize * count > size) return Found::Corrupt;
  // Filled aside and moved at the end, so the caller's schema is unchanged unless the result is
  // Valid.
  Schema parsed;
  if (!text_at(at, size, load_u16(at + 14), parsed.table_name_)) return Found::Corrupt;
  parsed.fields_.resize(count);
  for (size_t i = 0; i < count; ++i) {
    const uint8_t* descriptor = at + kFixedPart + kDescriptorSize * i;
    FieldDescriptor& field = parsed.fields_[i];
    field.type = load_u16(descriptor + 2);
    field.length = field.type == KZ_PDB_STRING_FIELD ? load_u16(descriptor + 4) : 0;
    // Type 0 is a field not yet defined by set_field_type.
    if (field.type != KZ_PDB_INVALID_FIELD && !is_valid_field_type(field.type)) return Found::Corrupt;
    if (!text_at(at, size, load_u16(descriptor), field.name)) return Found::Corrupt;
    if (field.type != KZ_PDB_INVALID_FIELD) ++parsed.defined_;
  }
  parsed.min_record_size_ = load_u16(at + 18);
  schema = std::move(parsed);
  return Found::Valid;
}

Schema Schema::with_fields(std::string table_name, std::vector<FieldDescriptor> fields) {
  Schema schema;
  schema.table_name_ = std::move(table_name);
  schema.fields_ = std::move(fields);
  // Every field counts as defined here, so the caller must pass no field of type 0; lengths are
  // kept as given.
  schema.defined_ = schema.fields_.size();
  schema.compute_min_record_size();
  return schema;
}

Schema Schema::numbered(size_t count) {
  Schema schema;
  schema.table_name_ = "DEF TABLE";
  schema.fields_.resize(count);
  for (size_t i = 0; i < count; ++i) schema.fields_[i].name = std::to_string(i);
  return schema;
}

void Schema::define_field(size_t number, uint16_t type, uint16_t length) {
  FieldDescriptor& field = fields_[number];
  // Only the first definition raises the count; if redefining a field did too, complete() would go
  // wrong.
  if (field.type == KZ_PDB_INVALID_FIELD) ++defined_;
  field.type = type;
  field.length = type == KZ_PDB_STRING_FIELD ? length : 0;
  compute_min_record_size();
}

void Schema::compute_min_record_size() {
  min_record_size_ = 0;
  for (const auto& field : fields_)
    min_record_size_ += field.length >= 1 ? field.length : default_field_length(field.type);
}

std::unique_ptr<Chunk> Schema::build_app_info(const Chunk* old_app_info) const {
  size_t names_offset = kFixedPart + kDescriptorSize * fields_.size();
  size_t names_size = table_name_.size() + 1;
  for (const auto& field : fields_) names_size += field.name.size() + 1;
  // Table "T" with one field "id": names start at 30 and take 5 bytes, so 276 + 35 = 311 becomes
  // 312, and 36 is stored as the schema size.
  size_t total = round_up4(kCategoryBlockSize + names_offset + names_size);
  // This also keeps the field count and every name offset within 16 bits, as all lie below the
  // total.
  if (total - kCategoryBlockSize > UINT16_MAX || min_record_size_ > UINT16_MAX) return nullptr;
  auto block = std::make_unique<Chunk>(total);
  // An old block shorter than the categories gives only the bytes it has.
  if (old_app_info)
    std::memcpy(block->data(), old_app_info->data(), std::min(old_app_info->size(), kCategoryBlockSize));
  uint8_t* at = block->data() + kCategoryBlockSize;
  std::memcpy(at, kTag, kTagSize);
  store_u16(at + 12, static_cast<uint16_t>(total - kCategoryBlockSize));
  store_u16(at + 14, static_cast<uint16_t>(names_offset));
  store_u16(at + 16, static_cast<uint16_t>(fields_.size()));
  store_u16(at + 18, static_cast<uint16_t>(min_record_size_));
  size_t name_at = names_offset;
  std::memcpy(at + name_at, table_name_.c_str(), table_name_.size() + 1);
  name_at += table_name_.size() + 1;
  for (size_t i = 0; i < fields_.size(); ++i) {
    uint8_t* descriptor = at + kFixedPart + kDescriptorSize * i;
    store_u16(descriptor, static_cast<uint16_t>(name_at));
    store_u16(descriptor + 2, fields_[i].type);
    store_u16(descriptor + 4, fields_[i].length);
    std::memcpy(at + name_at, fields_[i].name.c_str(), fields_[i].name.size() + 1);
    name_at += fields_[i].name.size() + 1;
  }
  return block;
}

size_t Schema::field_offset(const uint8_t* record, size_t size, size_t field) const {
  size_t offset = 0;
  // A field's size can depend on the record's own bytes, so the walk starts at the first field.
  // Callers must test the result against size, as FieldReader::key does.
  for (size_t i = 0; i < field && i < fields_.size(); ++i)
    offset += stored_field_size(fields_[i].type, fields_[i].length, record, size, offset);
  return offset;
}

}  // namespace kz::pdb
