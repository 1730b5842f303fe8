#include "storage/pdb/database_save.h"

#include "storage/pdb/pdb_constants.h"

namespace kz::pdb {

namespace {

int32_t error_of(FileFailure failure) {
  switch (failure) {
    case FileFailure::Denied: return KZ_PDB_ERR_DATABASE_NOT_OPEN_FOR_WRITING;
    case FileFailure::Full: return KZ_PDB_ERR_MEM;  // a handheld's storage is its memory
    case FileFailure::Busy: return KZ_PDB_ERR_OPENED_BY_ANOTHER_TASK;
    case FileFailure::Other: break;
  }
  return KZ_PDB_ERR_UNKNOWN;
}

}  // namespace

int32_t save_database(FileSystem& disk, std::unique_ptr<FileStream>& database, const std::vector<uint8_t>& image) {
  if (!database) return KZ_PDB_ERR_UNKNOWN;  // an earlier failed save lost the file
  std::unique_ptr<FileStream> replacement = disk.create_replacement(*database);
  if (!replacement) return error_of(disk.last_failure());
  if (!replacement->write(image.data(), image.size()) || !replacement->flush()) {
    int32_t error = error_of(disk.last_failure());
    disk.discard(std::move(replacement));
    return error;
  }
  if (!disk.replace(database, std::move(replacement))) return error_of(disk.last_failure());
  return KZ_PDB_ERR_NONE;
}

}  // namespace kz::pdb
