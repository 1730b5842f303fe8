#pragma once
// A read-only view of a whole file, unmapped with its owner.
#include <windows.h>

#include "storage/files/file_handle.h"

namespace kz {

class FileMapping {
 public:
  FileMapping() = default;
  FileMapping(FileMapping&& other) noexcept;
  FileMapping& operator=(FileMapping&&) = delete;
  FileMapping(const FileMapping&) = delete;
  ~FileMapping();

  // False when the file cannot be mapped. An empty file maps to no view (Win32
  // maps no empty file): address 0, size 0.
  bool map(const FileHandle& file);

  const void* view() const { return view_; }
  LONG size() const { return size_; }

 private:
  HANDLE mapping_ = nullptr;
  const void* view_ = nullptr;
  LONG size_ = 0;
};

}  // namespace kz
