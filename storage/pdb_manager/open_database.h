#pragma once
// One node of the manager's open list: a database shared by every Open of the
// same name, creator and type until its last Close.
#include <windows.h>
#include <cstdint>
#include <memory>
#include <optional>

#include "kzcore.h"
#include "storage/pdb/table_cursor.h"
#include "storage/pdb_manager/database_text.h"

namespace kz {

class OpenDatabase {
 public:
  // Takes a reference to name.
  OpenDatabase(std::unique_ptr<pdb::TableCursor> cursor, HostString* name, uint32_t creator, uint32_t type,
               uint32_t mode);
  ~OpenDatabase();
  OpenDatabase(const OpenDatabase&) = delete;
  OpenDatabase& operator=(const OpenDatabase&) = delete;

  // The handle of the automation interface: the cursor's address.
  long handle() const;
  pdb::TableCursor& cursor() { return *cursor_; }
  std::unique_ptr<pdb::TableCursor> take_cursor() { return std::move(cursor_); }
  bool is(HostString* name, uint32_t creator, uint32_t type) const;
  TextEncoding encoding() const { return encoding_; }

  void add_opener() { ++open_count_; }
  // True when no opener is left.
  bool remove_opener() { return --open_count_ == 0; }

  // Failures found by the manager itself (a date out of range, text without a
  // byte) stand in for the cursor's error until the next call on the database.
  void set_error(int32_t code) { error_ = code; }
  void clear_error() { error_.reset(); }
  int32_t last_error() const { return error_.value_or(cursor_->get_last_error()); }

 private:
  std::unique_ptr<pdb::TableCursor> cursor_;
  HostString* name_;
  uint32_t creator_;
  uint32_t type_;
  TextEncoding encoding_;
  uint32_t open_count_ = 1;
  std::optional<int32_t> error_;
};

}  // namespace kz
