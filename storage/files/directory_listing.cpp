#include "storage/files/directory_listing.h"

#include <cwchar>
#include <utility>

namespace kz {

namespace {

bool same_ignoring_case(const WCHAR* a, const WCHAR* b, size_t length) {
  return CompareStringOrdinal(a, static_cast<int>(length), b, static_cast<int>(length), TRUE) == CSTR_EQUAL;
}

// The wildcard search also matches short 8.3 names, so every long name is checked again.
bool name_matches(const std::wstring& name, const ListingFilter& filter) {
  size_t prefix = filter.name_prefix.size();
  size_t suffix = filter.name_suffix.size();
  // Keeps prefix and suffix from overlapping: "abc" has 3 characters, so it does not match prefix
  // "ab" with suffix "bc", which need 4.
  if (name.size() < prefix + suffix) return false;
  return same_ignoring_case(name.c_str(), filter.name_prefix.c_str(), prefix) &&
         same_ignoring_case(name.c_str() + name.size() - suffix, filter.name_suffix.c_str(), suffix);
}

bool is_dot_entry(const WCHAR* name) { return wcscmp(name, L".") == 0 || wcscmp(name, L"..") == 0; }

}  // namespace

DirectoryListing::DirectoryListing(ListingFilter filter, EntryKind kind, ListedName form)
    : filter_(std::move(filter)), kind_(kind), form_(form) {}

void DirectoryListing::reset() {
  search_.reset();
  started_ = false;
}

bool DirectoryListing::advance() {
  if (!started_) {
    started_ = true;
    std::wstring pattern = filter_.directory + filter_.name_prefix + L"*" + filter_.name_suffix;
    search_.reset(FindFirstFileW(pattern.c_str(), &entry_));
    return static_cast<bool>(search_);
  }
  return search_ && FindNextFileW(search_.get(), &entry_);
}

bool DirectoryListing::current_matches() const {
  bool directory = (entry_.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
  // "." and ".." carry the directory attribute and would otherwise be listed as subdirectories,
  // sending a recursive copy round in circles.
  if ((kind_ == EntryKind::Directory) != directory || is_dot_entry(entry_.cFileName)) return false;
  return name_matches(entry_.cFileName, filter_);
}

bool DirectoryListing::next(std::wstring* name) {
  while (advance()) {
    if (current_matches()) {
      *name = form_ == ListedName::FullPath ? filter_.directory + entry_.cFileName : entry_.cFileName;
      return true;
    }
  }
  return false;
}

}  // namespace kz
