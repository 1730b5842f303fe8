#pragma once
// A table cursor: one open database handle with its current record, access
// rights, schema and sort definition. Every operation returns false (or 0)
// on failure and leaves a negative code in get_last_error(); it never throws
// and never leaves the record list half changed.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "storage/pdb/field_value.h"
#include "storage/pdb/file_system.h"
#include "storage/pdb/pdb_constants.h"
#include "storage/pdb/pdb_file.h"
#include "storage/pdb/record_buffer.h"
#include "storage/pdb/schema.h"

namespace kz::pdb {

enum class RecordState : uint8_t { None = 0, Selected = 1, New = 2, Editing = 3, SortKeyChanged = 4 };

class TableCursor {
 public:
  // Fails (nothing) when the file's schema or sort block is corrupt.
  static std::unique_ptr<TableCursor> adopt(std::unique_ptr<PdbFile> file, std::unique_ptr<FileStream> stream,
                                            uint32_t mode);

  // Puts the database in the place of its file (database_save.h), keeping the
  // lock; a read-only cursor writes nothing. False, with the reason in
  // get_last_error(), when the file is still the old database.
  bool save();

  int32_t get_last_error() const { return last_error_; }
  bool get_database_attributes(uint16_t& attributes);
  bool set_database_attributes(uint16_t attributes);
  uint32_t record_count();
  uint32_t create_unique_number();

  bool move_first();
  bool move_last();
  bool move_next();
  bool move_prev();
  bool goto_index(int64_t index);
  int32_t current_index() const { return static_cast<int32_t>(current_); }
  bool bof() const { return bof_; }
  bool eof() const { return eof_; }

  bool create_record(int64_t size);
  bool create_record_by_schema();
  bool edit_record();
  bool update_record();
  bool cancel_record_edit();
  bool delete_record(int32_t mode);
  bool remove_all_records();
  bool resize_record(int64_t size);
  bool record_size(uint32_t& size);
  // The bytes of the selected or working record, nothing without one.
  std::optional<ByteView> record_data() const;
  RecordState record_state() const { return state_; }

  bool record_attributes(uint8_t& attributes);
  bool record_attributes_at(int64_t index, uint8_t& attributes);
  bool set_record_attributes(uint8_t attributes);
  bool record_category(uint8_t& category);
  bool set_record_category(int32_t category);
  uint32_t dbase_record_get_unique_id();
  bool find_record_by_id(uint32_t unique_id);

  bool create_table(const std::string& table_name, const std::string& definition);
  bool set_num_fields(int32_t count);
  bool set_field_type(int32_t number, int32_t type, int32_t length);
  int32_t get_num_fields();

  // `field` may carry KZ_PDB_FIELD_NAME or KZ_PDB_FIELD_TYPE; a negative field
  // reads or writes at `offset` with the value's own type. `value.type` names
  // the wanted type on the way in.
  bool get_field(int32_t field, int32_t offset, FieldValue& value);
  bool write_field(int32_t field, int32_t offset, const FieldValue& value);

  bool set_sort_field(int32_t field);
  bool set_sort(const std::string& sort_text);
  int32_t get_sort_fields();
  bool find_record_by_field(int32_t field, const FieldValue& value);

  bool get_category_name(int32_t index, std::string& name);
  bool set_category_name(int32_t index, const std::string& name);

  void set_buffer_converter(RecordBufferConverter* converter) { converter_ = converter; }
  bool read_record(void* buffer, BufferLayout layout);
  bool write_record(const void* buffer, BufferLayout layout);
  int32_t bulk_read(int32_t count, void* buffer, BufferLayout layout);

 private:
  TableCursor(std::unique_ptr<PdbFile> file, std::unique_ptr<FileStream> stream, uint32_t mode);
  bool adopt_schema();

  bool fail(int32_t code);
  bool succeed();
  bool can_read() const;
  bool can_write() const;
  bool show_deleted() const;
  bool has_record() const { return state_ != RecordState::None; }
  bool is_working() const;
  bool is_visible(const RecordEntry& record) const;
  bool is_reachable(const RecordEntry& record) const;
  bool move_from(int64_t index, int direction);
  void release_record();
  void attach_record(size_t position, RecordEntry entry);
  size_t sort_position(const RecordEntry& record) const;
  void move_to_end(size_t index);
  bool move_after_delete(size_t old_index);

  bool field_query(int32_t field, FieldValue& value);
  bool read_field_value(int32_t field, int32_t offset, FieldValue& value);
  bool write_string(int32_t field, size_t offset, uint16_t length, const std::string& text);
  bool write_bytes(int32_t field, size_t offset, const uint8_t* bytes, size_t size);
  void note_sort_key_change(int32_t field, bool changed);
  bool complete_schema() const { return schema_ && schema_->complete(); }
  bool replace_schema(const Schema& schema);

  bool sort_now(const std::vector<uint16_t>& fields);
  void drop_sort();
  bool restore_creation_order();
  std::optional<std::vector<uint16_t>> resolve_sort_tokens(const std::vector<std::string>& tokens);
  bool find_binary(uint16_t field, const FieldValue& value);
  bool find_linear(uint16_t field, const FieldValue& value);

  bool store_field(size_t field, uint8_t* member, BufferLayout layout);
  bool load_field(size_t field, const uint8_t* member, BufferLayout layout);

  std::unique_ptr<PdbFile> file_;
  std::unique_ptr<FileStream> stream_;  // held open: the lock keeps other writers out
  uint32_t mode_;
  bool bof_ = false;
  bool eof_ = false;
  bool backup_marked_ = false;
  bool sorted_ = false;
  RecordState state_ = RecordState::None;
  int64_t current_ = 0;
  std::unique_ptr<Chunk> working_;
  std::optional<Schema> schema_;
  std::vector<uint16_t> sort_fields_;
  int32_t last_error_ = KZ_PDB_ERR_NONE;
  RecordBufferConverter* converter_ = nullptr;
};

}  // namespace kz::pdb
