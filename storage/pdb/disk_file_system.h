#pragma once
// The disk itself: Win32 file handles in the module, POSIX descriptors in the
// native build. The sharing rules of FileAccess keep other writers out while a
// database is open.
#include "storage/pdb/file_system.h"

namespace kz::pdb {

class DiskFileSystem : public FileSystem {
 public:
  std::unique_ptr<FileStream> open(const std::string& path, FileAccess access) override;
  bool exists(const std::string& path) override;
  bool remove(const std::string& path) override;
};

}  // namespace kz::pdb
