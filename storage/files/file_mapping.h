#pragma once
// A read-only view of a whole file, unmapped with its owner.
#include <windows.h>

#include "module/unique.h"
#include "storage/files/file_handle.h"

namespace kz {

class FileMapping {
 public:
  // False when the file cannot be mapped. An empty file maps to no view (Win32
  // maps no empty file): address 0, size 0.
  bool map(const FileHandle& file);

  const void* view() const { return view_.get(); }
  LONG size() const { return size_; }

 private:
  UniqueHandle mapping_;
  UniqueView view_;  // declared after the mapping: unmapped before it is closed
  LONG size_ = 0;
};

}  // namespace kz
