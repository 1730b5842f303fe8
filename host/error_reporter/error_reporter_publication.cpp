/*
 * Ties a pointer-sized named block to the object's lifetime: the constructor creates and fills it,
 * the destructor empties and releases it.
 */
#include "host/error_reporter/error_reporter_publication.h"

#include <cwchar>

namespace kzhost {

std::wstring ErrorReporterPublication::block_name() {
  WCHAR name[16] = {};
  swprintf(name, 16, L"%x", static_cast<unsigned>(GetCurrentProcessId()));
  return name;
}

ErrorReporterPublication::ErrorReporterPublication(IProcessErrorReporter* reporter) {
  block_ = CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, sizeof(reporter), block_name().c_str());
  if (!block_) return;
  view_ = MapViewOfFile(block_, FILE_MAP_WRITE, 0, 0, sizeof(reporter));
  if (view_) *static_cast<IProcessErrorReporter**>(view_) = reporter;
}

ErrorReporterPublication::~ErrorReporterPublication() {
  // Cleared before unmapping: a module that still has the block open keeps it alive, and would go
  // on reading the old address.
  if (view_) {
    *static_cast<IProcessErrorReporter**>(view_) = nullptr;
    UnmapViewOfFile(view_);
  }
  if (block_) CloseHandle(block_);
}

}  // namespace kzhost
