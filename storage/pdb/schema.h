#pragma once
// The typed schema ("table") kept in the application-info block after the
// 276-byte category block.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "storage/pdb/chunk.h"

namespace kz::pdb {

struct FieldDescriptor {
  uint16_t type = 0;
  uint16_t length = 0;  // kept for strings only; 0 means variable
  std::string name;
};

class Schema {
 public:
  static constexpr size_t kCategoryBlockSize = 276;

  enum class Found : uint8_t { None, Valid, Corrupt };
  static Found parse(const Chunk& app_info, Schema& schema);

  static Schema with_fields(std::string table_name, std::vector<FieldDescriptor> fields);
  // Fields named by their numbers, all undefined until set with define_field().
  static Schema numbered(size_t count);

  // A new application-info block: the old block's categories, then this schema.
  // Nothing when the schema does not fit the format's 16-bit sizes.
  std::unique_ptr<Chunk> build_app_info(const Chunk* old_app_info) const;

  bool complete() const { return defined_ == fields_.size(); }
  size_t field_count() const { return fields_.size(); }
  const FieldDescriptor& field(size_t number) const { return fields_[number]; }
  uint32_t min_record_size() const { return min_record_size_; }
  void define_field(size_t number, uint16_t type, uint16_t length);

  // Offset of `field` in a record: the stored sizes of the fields before it.
  size_t field_offset(const uint8_t* record, size_t size, size_t field) const;

 private:
  void compute_min_record_size();

  std::string table_name_;
  std::vector<FieldDescriptor> fields_;
  size_t defined_ = 0;
  uint32_t min_record_size_ = 0;
};

}  // namespace kz::pdb
