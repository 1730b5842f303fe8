#pragma once
// The databases a manager has open. Handles are looked up here before use, so
// a zero, closed or made-up handle never reaches the engine.
#include <windows.h>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "storage/pdb_manager/open_database.h"

namespace kz {

class OpenDatabaseList {
 public:
  OpenDatabaseList() = default;
  // Closes and saves every database still open, whatever its count.
  ~OpenDatabaseList();
  OpenDatabaseList(const OpenDatabaseList&) = delete;
  OpenDatabaseList& operator=(const OpenDatabaseList&) = delete;

  OpenDatabase* find(long handle) const;
  OpenDatabase* find_shared(HostString* name, uint32_t creator, uint32_t type) const;
  // Null when memory runs out (the cursor is then closed unchanged).
  OpenDatabase* add(std::unique_ptr<pdb::TableCursor> cursor, HostString* name, uint32_t creator, uint32_t type,
                    uint32_t mode);
  // Drops one opener; the last one closes and saves the database. False for an
  // unknown handle or a failed save (the file then keeps its previous content).
  bool close(long handle);
  // Why the last Close of `handle` could not save it; nothing for a handle
  // that is open, was closed and saved, or was never given out.
  std::optional<int32_t> close_failure(long handle) const;

 private:
  struct CloseFailure {
    long handle;
    int32_t error;
  };
  std::vector<std::unique_ptr<OpenDatabase>> databases_;
  std::optional<CloseFailure> close_failure_;
};

}  // namespace kz
