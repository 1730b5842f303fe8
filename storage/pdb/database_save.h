#pragma once
// The save: the new image goes to a replacement file beside the database,
// is flushed to the disk, and takes the database's place in one step (see
// FileSystem). At every moment the file under the database's name is the old
// database or the new one, whole, for any reader; a save that cannot finish
// (a folder that may not be written, a full disk) fails before the database
// changes.
#include <cstdint>
#include <memory>

#include "storage/pdb/file_system.h"
#include "storage/pdb/pdb_file.h"

namespace kz::pdb {

// Writes `file` in the place of `database`: KZ_PDB_ERR_NONE, or the error that
// says why the database is still the old one. A `database` that an earlier save
// could not take again is null: the save is refused with KZ_PDB_ERR_CAN_NOT_OPEN
// and writes nothing, since the file may be another writer's by now.
int32_t save_database(FileSystem& disk, std::unique_ptr<FileStream>& database, PdbFile& file);

}  // namespace kz::pdb
