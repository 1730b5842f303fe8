#pragma once
// The disk as the C library sees it, with the sharing lock that keeps other
// writers out while a database is open.
#include "storage/pdb/file_system.h"

namespace kz::pdb {

class StdFileSystem : public FileSystem {
 public:
  std::unique_ptr<FileStream> open(const std::string& path, FileAccess access) override;
  bool exists(const std::string& path) override;
  bool remove(const std::string& path) override;
  bool rename(const std::string& from, const std::string& to) override;
};

}  // namespace kz::pdb
