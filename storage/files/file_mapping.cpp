#include "storage/files/file_mapping.h"

#include <climits>

namespace kz {

bool FileMapping::map(const FileHandle& file) {
  LONGLONG bytes = 0;
  if (mapping_ || !file.size(&bytes) || bytes > LONG_MAX) return false;
  if (bytes == 0) return true;
  mapping_.reset(CreateFileMappingW(file.get(), nullptr, PAGE_READONLY, 0, 0, nullptr));
  if (!mapping_) return false;
  view_.reset(MapViewOfFile(mapping_.get(), FILE_MAP_READ, 0, 0, 0));
  if (!view_) return false;
  size_ = static_cast<LONG>(bytes);
  return true;
}

}  // namespace kz
