/*
 * Owns the open databases and looks them up by handle or by name, creator and type. An Open that
 * finds a match only adds an opener; close takes one away and saves with the last, remembering a
 * failed save after the database itself is gone.
 */
#include "storage/pdb_manager/open_database_list.h"

#include <algorithm>
#include <new>

#include "storage/pdb/pdb_engine.h"

namespace kz {

OpenDatabaseList::~OpenDatabaseList() {
  for (auto& database : databases_) pdb::close(database->take_cursor());
}

OpenDatabase* OpenDatabaseList::find(long handle) const {
  if (handle == 0) return nullptr;
  for (const auto& database : databases_)
    if (database->handle() == handle) return database.get();
  return nullptr;
}

OpenDatabase* OpenDatabaseList::find_shared(HostString* name, uint32_t creator, uint32_t type) const {
  for (const auto& database : databases_)
    if (database->is(name, creator, type)) return database.get();
  return nullptr;
}

OpenDatabase* OpenDatabaseList::add(std::unique_ptr<pdb::TableCursor> cursor, HostString* name, uint32_t creator,
                                    uint32_t type, uint32_t mode) {
  try {
    databases_.push_back(std::make_unique<OpenDatabase>(std::move(cursor), name, creator, type, mode));
  } catch (const std::bad_alloc&) {
    // make_unique allocates before it takes the cursor, so the cursor is still here when that
    // allocation fails.
    if (cursor) pdb::close(std::move(cursor));
    return nullptr;
  }
  return databases_.back().get();
}

bool OpenDatabaseList::close(long handle) {
  auto found = std::find_if(databases_.begin(), databases_.end(),
                            [handle](const auto& database) { return database->handle() == handle; });
  if (handle == 0 || found == databases_.end()) return false;
  if (!(*found)->remove_opener()) return true;
  // Taken out first, because erase destroys the node that owns it.
  std::unique_ptr<pdb::TableCursor> cursor = (*found)->take_cursor();
  databases_.erase(found);
  int32_t error = 0;
  bool saved = pdb::close(std::move(cursor), &error);
  if (!saved) close_failure_ = CloseFailure{handle, error};
  else if (close_failure_ && close_failure_->handle == handle) close_failure_.reset();
  return saved;
}

std::optional<int32_t> OpenDatabaseList::close_failure(long handle) const {
  // A handle is an address and may be given out again; an open database then answers for itself.
  if (handle == 0 || find(handle) || !close_failure_ || close_failure_->handle != handle) return std::nullopt;
  return close_failure_->error;
}

}  // namespace kz
