/*
 * Walks and edits the records of one open database held in memory, and passes the whole database
 * to save_database on request. adopt reads the schema and sort order, then selects the first
 * visible record; the moves set current_, and state_ tells whether a record is selected or being
 * worked on. An edit changes a copy in working_, which update_record puts into the list and
 * cancel_record_edit throws away. Attribute, category and delete calls change list entries
 * directly.
 */
#include "storage/pdb/table_cursor.h"

#include <algorithm>
#include <new>

#include "storage/pdb/database_save.h"
#include "storage/pdb/record_order.h"
#include "storage/pdb/sort_info.h"

namespace kz::pdb {

namespace {

// Far beyond a handheld record; keeps a wild size from exhausting memory.
constexpr int64_t kMaxRecordSize = 16 * 1024 * 1024;
constexpr uint8_t kReservedCategory = 15;

bool has_flag(uint8_t attributes, uint8_t flag) { return (attributes & flag) != 0; }

// Room for one more entry, growing by a quarter so that appends stay cheap.
void reserve_entry(std::vector<RecordEntry>& records) {
  if (records.size() < records.capacity()) return;
  records.reserve(std::max<size_t>(10, records.size() + records.size() / 4 + 1));
}

}  // namespace

TableCursor::TableCursor(std::unique_ptr<PdbFile> file, std::unique_ptr<FileStream> stream, uint32_t mode)
    : file_(std::move(file)), stream_(std::move(stream)), mode_(mode) {
  current_ = static_cast<int64_t>(file_->records.size());
}

std::unique_ptr<TableCursor> TableCursor::adopt(std::unique_ptr<PdbFile> file, std::unique_ptr<FileStream> stream,
                                                uint32_t mode) {
  // Made directly: the constructor is private. A failed allocation throws to pdb::open.
  std::unique_ptr<TableCursor> cursor(new TableCursor(std::move(file), std::move(stream), mode));
  // Corrupt schema or sort data drops the cursor with the file and stream it owns. The error
  // move_first leaves on an empty database is cleared by succeed.
  if (!cursor->adopt_schema()) return nullptr;
  cursor->move_first();
  cursor->succeed();
  return cursor;
}

// A block without a schema is accepted and leaves schema_ unset. The sort block is read just when
// there is a schema, whose field count its field numbers are checked against; without the sort tag
// it is ignored.
bool TableCursor::adopt_schema() {
  if (!file_->app_info) return true;
  Schema schema;
  Schema::Found found = Schema::parse(*file_->app_info, schema);
  if (found == Schema::Found::Corrupt) return false;
  if (found == Schema::Found::None) return true;
  schema_ = std::move(schema);
  if (!file_->sort_info || !has_sort_tag(*file_->sort_info)) return true;
  auto fields = parse_sort_info(*file_->sort_info, schema_->field_count());
  if (!fields) return false;
  sort_fields_ = std::move(*fields);
  sorted_ = true;
  return true;
}

bool TableCursor::save() {
  if (!can_write()) return succeed();  // a read-only database is never rewritten
  last_error_ = save_database(FileSystem::current(), stream_, *file_);
  return last_error_ == KZ_PDB_ERR_NONE;
}

bool TableCursor::fail(int32_t code) {
  last_error_ = code;
  return false;
}

bool TableCursor::succeed() {
  last_error_ = KZ_PDB_ERR_NONE;
  return true;
}

bool TableCursor::can_read() const { return mode_ & KZ_PDB_OPEN_MODE_READ; }
bool TableCursor::can_write() const { return mode_ & KZ_PDB_OPEN_MODE_WRITE; }
bool TableCursor::show_deleted() const { return mode_ & KZ_PDB_OPEN_MODE_SHOW_DELETED; }

bool TableCursor::is_working() const {
  return state_ == RecordState::New || state_ == RecordState::Editing || state_ == RecordState::SortKeyChanged;
}

bool TableCursor::is_visible(const RecordEntry& record) const {
  if (has_flag(record.attributes, KZ_PDB_RECORD_DELETE) && !show_deleted()) return false;
  return !has_flag(record.attributes, KZ_PDB_RECORD_SECRET) || (mode_ & KZ_PDB_OPEN_MODE_SHOW_SECRET);
}

// Unlike is_visible it lets secret records through, so goto_index can select what the moves skip.
// A record whose bytes PALMDELETE dropped stays out of reach even when deleted records are shown.
bool TableCursor::is_reachable(const RecordEntry& record) const {
  return record.data && (!has_flag(record.attributes, KZ_PDB_RECORD_DELETE) || show_deleted());
}

bool TableCursor::get_database_attributes(uint16_t& attributes) {
  attributes = file_->header.attributes;
  return succeed();
}

bool TableCursor::set_database_attributes(uint16_t attributes) {
  if (!can_write()) return fail(KZ_PDB_ERR_DATABASE_NOT_OPEN_FOR_WRITING);
  file_->header.attributes = attributes & ~(KZ_PDB_HDR_ATTR_RES_DB | KZ_PDB_HDR_ATTR_OPEN);
  return succeed();
}

uint32_t TableCursor::record_count() {
  succeed();
  return static_cast<uint32_t>(file_->records.size());
}

uint32_t TableCursor::create_unique_number() {
  succeed();
  return file_->take_unique_id();
}

// --- Navigation -------------------------------------------------------------

void TableCursor::release_record() {
  working_.reset();
  state_ = RecordState::None;
}

// Scans from `index` itself to the first record that is visible and has data. An unsaved edit is
// discarded first, even if the move fails.
bool TableCursor::move_from(int64_t index, int direction) {
  release_record();
  auto count = static_cast<int64_t>(file_->records.size());
  if (count == 0) {
    bof_ = eof_ = true;
    return fail(KZ_PDB_ERR_EMPTY_DATABASE);
  }
  for (int64_t i = index; i >= 0 && i < count; i += direction) {
    const RecordEntry& record = file_->records[static_cast<size_t>(i)];
    if (is_visible(record) && is_reachable(record)) {
      current_ = i;
      state_ = RecordState::Selected;
      bof_ = eof_ = false;
      return succeed();
    }
  }
  eof_ = direction > 0;
  bof_ = !eof_;
  // Parked just outside the list so that the opposite move comes straight back: with 3 records,
  // running off the end sets 3, another move_next leaves it at 3, and move_prev starts at 2.
  current_ = eof_ ? count : -1;
  return fail(KZ_PDB_ERR_INDEX_OUT_OF_RANGE);
}

bool TableCursor::move_first() { return move_from(0, 1); }
bool TableCursor::move_last() { return move_from(static_cast<int64_t>(file_->records.size()) - 1, -1); }
bool TableCursor::move_next() { return move_from(current_ + 1, 1); }
bool TableCursor::move_prev() { return move_from(current_ - 1, -1); }

// The selection and any edit are released before the checks, so a refused index leaves no record
// selected, though current_ keeps its value for the next relative move.
bool TableCursor::goto_index(int64_t index) {
  release_record();
  if (index < 0 || index >= static_cast<int64_t>(file_->records.size())) return fail(KZ_PDB_ERR_INDEX_OUT_OF_RANGE);
  if (!is_reachable(file_->records[static_cast<size_t>(index)])) return fail(KZ_PDB_ERR_RECORD_DELETED);
  current_ = index;
  state_ = RecordState::Selected;
  bof_ = eof_ = false;
  return succeed();
}

// --- Record life cycle ------------------------------------------------------

std::optional<ByteView> TableCursor::record_data() const {
  if (state_ == RecordState::Selected) {
    const RecordBytes& data = file_->records[static_cast<size_t>(current_)].data;
    if (!data) return std::nullopt;
    return data.view();
  }
  if (!is_working()) return std::nullopt;
  return ByteView(working_->data(), working_->size());
}

// The new record stays outside the list, without a unique id, until update_record attaches it.
// current_ is left alone so that cancel_record_edit can return to the earlier record.
bool TableCursor::create_record(int64_t size) {
  if (!can_write()) return fail(KZ_PDB_ERR_DATABASE_NOT_OPEN_FOR_WRITING);
  if (size < 1) return fail(KZ_PDB_ERR_INVALID_PARAM);
  uint32_t minimum = schema_ ? schema_->min_record_size() : 0;
  // Asking for 1 byte when the schema's smallest record is 12 gives 12; the upper limit then
  // applies to the raised size.
  size = std::max<int64_t>(size, minimum);
  if (size > kMaxRecordSize) return fail(KZ_PDB_ERR_MEM);
  release_record();
  try {
    working_ = std::make_unique<Chunk>(static_cast<size_t>(size));
  } catch (const std::bad_alloc&) {
    return fail(KZ_PDB_ERR_MEM);
  }
  state_ = RecordState::New;
  return succeed();
}

bool TableCursor::create_record_by_schema() {
  if (!can_write()) return fail(KZ_PDB_ERR_DATABASE_NOT_OPEN_FOR_WRITING);
  if (!complete_schema()) return fail(KZ_PDB_ERR_NO_SCHEMA_DEFINED);
  return create_record(std::max<uint32_t>(schema_->min_record_size(), 1));
}

// Copies the selected record into working_; the list entry stays as it is until update_record. An
// edit already under way is kept.
bool TableCursor::edit_record() {
  if (state_ == RecordState::None) return fail(KZ_PDB_ERR_NO_RECORD_SELECTED);
  if (state_ == RecordState::Selected) {
    try {
      std::optional<ByteView> data = record_data();
      working_ = std::make_unique<Chunk>(data->data(), data->size());
    } catch (const std::bad_alloc&) {
      return fail(KZ_PDB_ERR_MEM);
    }
    state_ = RecordState::Editing;
  }
  return succeed();
}

void TableCursor::attach_record(size_t position, RecordEntry entry) {
  file_->attach_at(position, std::move(entry));
  // Raised once per cursor, at its first attach; if set_database_attributes clears the flag
  // afterwards, later attaches do not raise it again.
  if (!backup_marked_) {
    file_->header.attributes |= KZ_PDB_HDR_ATTR_BACKUP;
    backup_marked_ = true;
  }
}

// Finds the place for `record` in a sorted list with its deleted entries last: the scan stops at
// the first deleted or larger entry. Equal ones are passed over, so among keys 10, 20, 20, 30 a
// new 20 gets position 3.
size_t TableCursor::sort_position(const RecordEntry& record) const {
  RecordOrder order(*schema_, sort_fields_);
  size_t position = 0;
  for (const auto& entry : file_->records) {
    if (has_flag(entry.attributes, KZ_PDB_RECORD_DELETE) || order.compare(entry, record) > 0) break;
    ++position;
  }
  return position;
}

// Turns the working copy into a list entry and selects it. An edited record keeps its old entry's
// id and attributes, with the dirty mark added.
bool TableCursor::update_record() {
  if (!is_working()) return fail(KZ_PDB_ERR_RECORD_NOT_IN_EDITABLE_STATE);
  bool is_new = state_ == RecordState::New;
  if (is_new && file_->records.size() >= kMaxRecords) return fail(KZ_PDB_ERR_INDEX_OUT_OF_RANGE);
  RecordEntry entry;
  // Both allocations come before the old entry is removed, so running out of memory leaves the
  // list and the edit as they were.
  try {
    reserve_entry(file_->records);  // attaching below cannot fail now
    entry.data = RecordBytes::copy_of(working_->data(), working_->size());
  } catch (const std::bad_alloc&) {
    return fail(KZ_PDB_ERR_MEM);
  }
  working_.reset();
  auto position = static_cast<size_t>(current_);
  if (is_new) {
    entry.attributes = KZ_PDB_RECORD_DIRTY;
    entry.unique_id = file_->take_unique_id();
  } else {
    // The old entry leaves first, so that sort_position does not compare the record with its
    // former self.
    RecordEntry original = file_->remove_at(position);
    entry.attributes = original.attributes | KZ_PDB_RECORD_DIRTY;
    entry.unique_id = original.unique_id;
  }
  bool reposition = state_ != RecordState::Editing;
  // A plain edit returns to its own index. A new record or one with a changed sort key goes to its
  // sorted place, or to the end without a sort.
  if (reposition) position = sorted_ ? sort_position(entry) : file_->records.size();
  attach_record(position, std::move(entry));
  current_ = static_cast<int64_t>(position);
  state_ = RecordState::Selected;
  return succeed();
}

bool TableCursor::cancel_record_edit() {
  if (!is_working()) return fail(KZ_PDB_ERR_RECORD_NOT_IN_EDITABLE_STATE);
  release_record();
  // current_ may be -1 or past the end when a new record was begun after running off the list; the
  // cancel then succeeds with nothing selected.
  if (current_ >= 0 && current_ < static_cast<int64_t>(file_->records.size()) &&
      is_reachable(file_->records[static_cast<size_t>(current_)]))
    state_ = RecordState::Selected;
  return succeed();
}

void TableCursor::move_to_end(size_t index) {
  RecordEntry entry = file_->remove_at(index);
  file_->attach_at(file_->records.size(), std::move(entry));
}

bool TableCursor::move_after_delete(size_t old_index) {
  if (file_->records.empty()) {
    bof_ = eof_ = true;
    return succeed();
  }
  // After a removal old_index already holds the following record; if the last one went, the search
  // starts at 0. When nothing visible follows, move_first tries the earlier records. Success is
  // returned even if none can be selected, because the deletion is done.
  size_t start = old_index < file_->records.size() ? old_index : 0;
  if (!move_from(static_cast<int64_t>(start), 1)) move_first();
  return succeed();
}

// Every mode but REMOVE keeps the entry and its unique id, flagged as deleted; DELETE and ARCHIVE
// keep the bytes too, while PALMDELETE drops them.
bool TableCursor::delete_record(int32_t mode) {
  if (mode < KZ_PDB_DELETE_MODE_DELETE || mode > KZ_PDB_DELETE_MODE_PALMDELETE)
    return fail(KZ_PDB_ERR_INVALID_DELETE_MODE);
  if (!can_write()) return fail(KZ_PDB_ERR_DATABASE_NOT_OPEN_FOR_WRITING);
  if (!has_record()) return fail(KZ_PDB_ERR_NO_RECORD_SELECTED);
  bool attached = state_ != RecordState::New;
  release_record();
  // current_ can be -1 for a new record begun in front of the first one. Such a record has no
  // entry, so releasing the working copy deletes it.
  auto index = static_cast<size_t>(std::max<int64_t>(current_, 0));
  if (!attached) return move_after_delete(index);
  RecordEntry& record = file_->records[index];
  switch (mode) {
    case KZ_PDB_DELETE_MODE_DELETE:
      record.attributes = (record.attributes & ~KZ_PDB_RECORD_CATEGORY_MASK) | kReservedCategory | KZ_PDB_RECORD_DELETE;
      break;
    case KZ_PDB_DELETE_MODE_ARCHIVE: record.attributes |= KZ_PDB_RECORD_DELETE; break;
    case KZ_PDB_DELETE_MODE_REMOVE: file_->remove_at(index); break;
    default:
      record.attributes |= KZ_PDB_RECORD_DELETE;
      record.data.reset();
      break;
  }
  // Deleted entries go last because sort_position stops at the first one it meets. After REMOVE
  // the index belongs to another record, which must stay.
  if (sorted_ && mode != KZ_PDB_DELETE_MODE_REMOVE) move_to_end(index);
  return move_after_delete(index);
}

bool TableCursor::remove_all_records() {
  if (!can_write()) return fail(KZ_PDB_ERR_DATABASE_NOT_OPEN_FOR_WRITING);
  auto& records = file_->records;
  auto doomed = [](const RecordEntry& record) { return !has_flag(record.attributes, KZ_PDB_RECORD_DELETE); };
  // Busy records are looked for before anything is erased, so a refusal leaves the list whole.
  // Entries already flagged as deleted are kept, and a busy one among them does not stop the call.
  for (const auto& record : records)
    if (doomed(record) && has_flag(record.attributes, KZ_PDB_RECORD_BUSY)) return fail(KZ_PDB_ERR_RECORD_BUSY);
  release_record();
  records.erase(std::remove_if(records.begin(), records.end(), doomed), records.end());
  move_first();
  return succeed();
}

bool TableCursor::resize_record(int64_t size) {
  if (!can_write()) return fail(KZ_PDB_ERR_DATABASE_NOT_OPEN_FOR_WRITING);
  if (size < 1) return fail(KZ_PDB_ERR_INVALID_PARAM);
  if (schema_) return fail(KZ_PDB_ERR_UNSUPPORTED_OPER);
  if (size > kMaxRecordSize) return fail(KZ_PDB_ERR_MEM);
  if (!is_working()) return fail(KZ_PDB_ERR_RECORD_NOT_IN_EDITABLE_STATE);
  working_->resize_at(0, static_cast<size_t>(size));
  return succeed();
}

bool TableCursor::record_size(uint32_t& size) {
  std::optional<ByteView> data = record_data();
  size = data ? static_cast<uint32_t>(data->size()) : 0;
  return data ? succeed() : fail(KZ_PDB_ERR_NO_RECORD_SELECTED);
}

// --- Record metadata --------------------------------------------------------

bool TableCursor::record_attributes(uint8_t& attributes) {
  attributes = 0;
  if (!has_record()) return fail(KZ_PDB_ERR_NO_RECORD_SELECTED);
  if (state_ == RecordState::New) {
    attributes = KZ_PDB_RECORD_DIRTY;  // not attached yet: it has no entry
    return fail(KZ_PDB_ERR_NOT_VALID_RECORD);
  }
  attributes = file_->records[static_cast<size_t>(current_)].attributes;
  return succeed();
}

bool TableCursor::record_attributes_at(int64_t index, uint8_t& attributes) {
  attributes = 0;
  if (!can_read()) return fail(KZ_PDB_ERR_DATEBASE_NOT_OPEN_FOR_READING);
  if (index < 0 || index >= static_cast<int64_t>(file_->records.size())) return fail(KZ_PDB_ERR_INDEX_OUT_OF_RANGE);
  attributes = file_->records[static_cast<size_t>(index)].attributes;
  return succeed();
}

bool TableCursor::set_record_attributes(uint8_t attributes) {
  if (!can_write()) return fail(KZ_PDB_ERR_DATABASE_NOT_OPEN_FOR_WRITING);
  if (!has_record() || state_ == RecordState::New) return fail(KZ_PDB_ERR_NO_RECORD_SELECTED);
  // Written to the list entry at once, even during an edit: cancel_record_edit does not undo it,
  // and update_record carries it over.
  file_->records[static_cast<size_t>(current_)].attributes = attributes;
  return succeed();
}

bool TableCursor::record_category(uint8_t& category) {
  category = 0;
  if (!can_read()) return fail(KZ_PDB_ERR_DATEBASE_NOT_OPEN_FOR_READING);
  if (!has_record() || state_ == RecordState::New) return fail(KZ_PDB_ERR_NO_RECORD_SELECTED);
  category = file_->records[static_cast<size_t>(current_)].attributes & KZ_PDB_RECORD_CATEGORY_MASK;
  return succeed();
}

bool TableCursor::set_record_category(int32_t category) {
  if (!can_write()) return fail(KZ_PDB_ERR_DATABASE_NOT_OPEN_FOR_WRITING);
  if (!has_record() || state_ == RecordState::New) return fail(KZ_PDB_ERR_NO_RECORD_SELECTED);
  if (category == kReservedCategory) return fail(KZ_PDB_ERR_RESERVED_CATEGORY);
  if (category < 0 || category > kReservedCategory) return fail(KZ_PDB_ERR_INVALID_PARAM);
  uint8_t& attributes = file_->records[static_cast<size_t>(current_)].attributes;
  attributes = static_cast<uint8_t>((attributes & ~KZ_PDB_RECORD_CATEGORY_MASK) | category);
  return succeed();
}

// Returns 0 both on failure and for a record not yet attached; get_last_error tells them apart,
// giving KZ_PDB_ERR_NONE for the latter.
uint32_t TableCursor::dbase_record_get_unique_id() {
  if (!can_read()) return fail(KZ_PDB_ERR_DATEBASE_NOT_OPEN_FOR_READING);
  if (!has_record()) return fail(KZ_PDB_ERR_NOT_VALID_RECORD);
  succeed();
  if (state_ == RecordState::New) return 0;
  return file_->records[static_cast<size_t>(current_)].unique_id;
}

// Takes the first match in list order. Without a match the selection and any edit survive, because
// goto_index, which releases them, is not reached.
bool TableCursor::find_record_by_id(uint32_t unique_id) {
  if (file_->records.empty()) return fail(KZ_PDB_ERR_EMPTY_DATABASE);
  for (size_t i = 0; i < file_->records.size(); ++i) {
    if (file_->records[i].unique_id != unique_id) continue;
    return goto_index(static_cast<int64_t>(i)) || fail(KZ_PDB_ERR_RECORD_DELETED);
  }
  return fail(KZ_PDB_ERR_CAN_NOT_FIND);
}

// --- Categories -------------------------------------------------------------

namespace {

// Name i starts at byte 2 + 16 * i of the application-info block: name 3 at 50, name 15 at 242,
// ending before byte 258 and so inside the 276-byte category block.
constexpr size_t kCategoryCount = 16;
constexpr size_t kCategoryNameSize = 16;
constexpr size_t kCategoryNamesAt = 2;

}  // namespace

bool TableCursor::get_category_name(int32_t index, std::string& name) {
  name.clear();
  if (index < 0 || static_cast<size_t>(index) >= kCategoryCount) return fail(KZ_PDB_ERR_INDEX_OUT_OF_RANGE);
  if (!can_read()) return fail(KZ_PDB_ERR_DATEBASE_NOT_OPEN_FOR_READING);
  if (!file_->app_info) return fail(KZ_PDB_ERR_NO_CATEGORY_INFO);
  if (file_->app_info->size() < Schema::kCategoryBlockSize) return fail(KZ_PDB_ERR_INVALID_CATEGORY_BLOCK);
  const auto* text = reinterpret_cast<const char*>(file_->app_info->data() + kCategoryNamesAt +
                                                   kCategoryNameSize * static_cast<size_t>(index));
  // Stops at the first zero byte or after 16 bytes, so a name stored without a terminator does not
  // run into the next.
  name.assign(text, std::find(text, text + kCategoryNameSize, '\0'));
  return succeed();
}

bool TableCursor::set_category_name(int32_t index, const std::string& name) {
  if (index < 0 || static_cast<size_t>(index) >= kCategoryCount) return fail(KZ_PDB_ERR_INDEX_OUT_OF_RANGE);
  if (!can_write()) return fail(KZ_PDB_ERR_DATABASE_NOT_OPEN_FOR_WRITING);
  if (file_->app_info && file_->app_info->size() < Schema::kCategoryBlockSize)
    return fail(KZ_PDB_ERR_INVALID_CATEGORY_BLOCK);
  std::string text = name.substr(0, name.find('\0'));
  if (text.size() >= kCategoryNameSize) return fail(KZ_PDB_ERR_CATEGORY_NAME_TOO_LONG);
  try {
    if (!file_->app_info) file_->app_info = std::make_unique<Chunk>(Schema::kCategoryBlockSize);
  } catch (const std::bad_alloc&) {
    return fail(KZ_PDB_ERR_MEM);
  }
  // Writing the terminator hides the rest of a longer old name: "Work" over "Personal" leaves
  // "nal" after the zero byte, where get_category_name does not look.
  file_->app_info->write(kCategoryNamesAt + kCategoryNameSize * static_cast<size_t>(index), text.c_str(),
                         text.size() + 1);
  return succeed();
}

}  // namespace kz::pdb
