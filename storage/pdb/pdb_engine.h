#pragma once
// Opening, creating, deleting and closing record databases. Paths are 8-bit
// text; type and creator are four-character codes (0 matches any).
#include <cstdint>
#include <memory>
#include <string>

#include "storage/pdb/table_cursor.h"

namespace kz::pdb {

// Tries the path as given, then with ".pdb" appended. Nothing when the file
// is missing, locked by a writer, not a data database ("appl", "libr", resource
// databases), of another type or creator, named otherwise in its header, or
// malformed.
std::unique_ptr<TableCursor> open(const std::string& path, uint32_t type, uint32_t creator, uint32_t mode);
// Writes a new empty database (".pdb" appended unless the path has it) and opens it.
std::unique_ptr<TableCursor> create(const std::string& path, uint32_t type, uint32_t creator, uint32_t mode);
bool delete_database(const std::string& path, uint32_t creator, uint32_t type);
// Saves and frees the database; false when the save failed (the file is then
// the old database), with the reason in `error` when it is given.
bool close(std::unique_ptr<TableCursor> cursor, int32_t* error = nullptr);
int32_t get_last_error(const TableCursor* cursor);

// The name a database file must carry in its header: the text after the last separator.
std::string database_base_name(const std::string& path);

}  // namespace kz::pdb
