/*
 * Maps a file in two steps, mapping object and then view, and leaves the release of both to the
 * destructor.
 */
#include "storage/files/file_mapping.h"

#include <climits>
#include <utility>

namespace kz {

// Emptying other keeps its destructor from releasing the same view and handle again.
FileMapping::FileMapping(FileMapping&& other) noexcept
    : mapping_(std::exchange(other.mapping_, nullptr)),
      view_(std::exchange(other.view_, nullptr)),
      size_(std::exchange(other.size_, 0)) {}

FileMapping::~FileMapping() {
  if (view_) UnmapViewOfFile(view_);
  if (mapping_) CloseHandle(mapping_);
}

bool FileMapping::map(const FileHandle& file) {
  LONGLONG bytes = 0;
  // An object holding a mapping refuses another, and a size above 2147483647 would not fit size_.
  if (mapping_ || !file.size(&bytes) || bytes > LONG_MAX) return false;
  if (bytes == 0) return true;
  mapping_ = CreateFileMappingW(file.get(), nullptr, PAGE_READONLY, 0, 0, nullptr);
  if (!mapping_) return false;
  view_ = MapViewOfFile(mapping_, FILE_MAP_READ, 0, 0, 0);
  // mapping_ stays set here, so the destructor closes it and a repeated map() returns false.
  if (!view_) return false;
  size_ = static_cast<LONG>(bytes);
  return true;
}

}  // namespace kz
