/*
 * Owns the open databases and finds them by handle or by name, creator and type. Closing a handle
 * drops one opener, and the last one removes the node and closes its cursor through the engine.
 */
#include "storage/pdb_manager/open_database_list.h"

#include <algorithm>
#include <new>

#include "storage/pdb/pdb_engine.h"

namespace kz {

OpenDatabaseList::~OpenDatabaseList() {
  // Remaining databases are closed whatever their opener count.
  for (auto& database : databases_) pdb::close(database->take_cursor());
}

OpenDatabase* OpenDatabaseList::find(long handle) const {
  // Zero is the handle of a node without a cursor, so it must never match.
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
    // If allocating the node failed, the cursor was not yet moved and is still owned here; if the
    // list failed to grow, it is already null.
    if (cursor) pdb::close(std::move(cursor));
    return nullptr;
  }
  return databases_.back().get();
}

bool OpenDatabaseList::close(long handle) {
  auto found = std::find_if(databases_.begin(), databases_.end(),
                            [handle](const auto& database) { return database->handle() == handle; });
  if (handle == 0 || found == databases_.end()) return false;
  // With two openers, the first close returns true here and leaves the cursor open for the other.
  if (!(*found)->remove_opener()) return true;
  // The cursor is taken out before erase destroys the node, so it can be handed to the engine and
  // its close result returned.
  std::unique_ptr<pdb::TableCursor> cursor = (*found)->take_cursor();
  databases_.erase(found);
  return pdb::close(std::move(cursor));
}

}  // namespace kz
