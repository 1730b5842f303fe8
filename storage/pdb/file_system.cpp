/*
 * Keeps one shared pointer to the current file system, the disk at first, which guards swap and
 * put back.
 */
#include "storage/pdb/file_system.h"

#include "storage/pdb/disk_file_system.h"

namespace kz::pdb {

namespace {

FileSystem*& current_slot() {
  static DiskFileSystem disk;
  static FileSystem* current = &disk;
  return current;
}

}  // namespace

FileSystem& FileSystem::current() { return *current_slot(); }

ScopedFileSystem::ScopedFileSystem(FileSystem& replacement) : previous_(current_slot()) {
  // Only the address is kept, so `replacement` must outlive the guard, and nested guards must end
  // in reverse order.
  current_slot() = &replacement;
}

ScopedFileSystem::~ScopedFileSystem() { current_slot() = previous_; }

}  // namespace kz::pdb
