/*
 * Copies a directory tree by recursion: copy_directory checks the two paths, then copy_tree makes
 * each target directory, copies its files and descends into its subdirectories. The first failure
 * ends the whole copy, and what was copied until then stays in place.
 */
#include "storage/files/directory_copy.h"

#include "storage/files/directory_listing.h"

namespace kz {

namespace {

// copy_tree joins names by plain concatenation, so both of its paths must end in a backslash.
std::wstring as_directory(const std::wstring& path) {
  return !path.empty() && path.back() == L'\\' ? path : path + L'\\';
}

std::wstring full_path(const std::wstring& path) {
  // The first call returns the size with the terminating null, the second the length without it,
  // so success means written < length.
  DWORD length = GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
  std::wstring full(length, L'\0');
  DWORD written = GetFullPathNameW(path.c_str(), length, full.data(), nullptr);
  full.resize(written < length ? written : 0);
  return as_directory(full);
}

// The closing backslashes keep "C:\database\" from counting as inside "C:\data\". Equal paths do
// count as inside, and case is ignored.
bool is_inside(const std::wstring& inner, const std::wstring& outer) {
  std::wstring a = full_path(inner);
  std::wstring b = full_path(outer);
  return a.size() >= b.size() && CompareStringOrdinal(a.c_str(), static_cast<int>(b.size()), b.c_str(),
                                                      static_cast<int>(b.size()), TRUE) == CSTR_EQUAL;
}

bool make_directory(const std::wstring& path) {
  return CreateDirectoryW(path.c_str(), nullptr) || GetLastError() == ERROR_ALREADY_EXISTS;
}

bool copy_tree(const std::wstring& source, const std::wstring& destination, ExistingFiles existing) {
  if (!make_directory(destination)) return false;
  DirectoryListing files({source, L"", L""}, EntryKind::File, ListedName::EntryOnly);
  std::wstring name;
  while (files.next(&name)) {
    // The last argument is CopyFileW's fail-if-exists flag, so with Keep a file already in the
    // destination stops the copy.
    if (!CopyFileW((source + name).c_str(), (destination + name).c_str(), existing == ExistingFiles::Keep)) {
      return false;
    }
  }
  DirectoryListing directories({source, L"", L""}, EntryKind::Directory, ListedName::EntryOnly);
  while (directories.next(&name)) {
    if (!copy_tree(source + name + L'\\', destination + name + L'\\', existing)) return false;
  }
  return true;
}

}  // namespace

HRESULT copy_directory(const std::wstring& source, const std::wstring& destination, ExistingFiles existing) {
  DWORD attributes = GetFileAttributesW(source.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY)) return E_FAIL;
  if (is_inside(destination, source)) return E_INVALIDARG;
  return copy_tree(as_directory(source), as_directory(destination), existing) ? S_OK : E_FAIL;
}

}  // namespace kz
