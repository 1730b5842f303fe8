#pragma once
// The disk itself: Win32 file handles in the module (disk_file_system_windows.cpp),
// POSIX descriptors in the native build (disk_file_system_posix.cpp).
#include "storage/pdb/file_system.h"

namespace kz::pdb {

class DiskFileSystem : public FileSystem {
 public:
  std::unique_ptr<FileStream> open(const std::string& path, FileAccess access) override;
  std::unique_ptr<FileStream> create_replacement(FileStream& database) override;
  bool replace(std::unique_ptr<FileStream>& database, std::unique_ptr<FileStream> replacement) override;
  void discard(std::unique_ptr<FileStream> replacement) override;
  bool remove(const std::string& path) override;
  FileFailure last_failure() override;
};

}  // namespace kz::pdb
