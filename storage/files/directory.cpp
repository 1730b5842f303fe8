/*
 * Opens or creates directories and walks their entries for callers that hold only a cookie.
 * CreateSubdirectory checks the name, joins it to this directory's path and ends in open(), which
 * creates the object. The enumeration methods for files and for subdirectories all lead to first,
 * next, reset and end, which differ only in the EntryKind passed. The listings stay in listings_
 * from first until end, and the BSTR overloads convert their strings and call the HostString ones.
 */
#include "storage/files/directory.h"

#include <memory>
#include <new>

#include "module/automation.h"
#include "storage/files/file_text.h"
#include "storage/files/listing_text.h"

namespace kz {

namespace {

// INVALID_FILE_ATTRIBUTES has every bit set, the directory bit included, so a missing path must be
// ruled out before that bit is tested.
bool is_directory(const std::wstring& path) {
  DWORD attributes = GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// A subdirectory name is one level: no separators, no "." or "..", so it cannot
// reach outside the directory.
bool is_plain_entry_name(const std::wstring& name) {
  // Refusing the colon keeps out drive prefixes such as "C:" and stream names such as "a:b".
  return !name.empty() && name != L"." && name != L".." && name.find_first_of(L"\\/:") == std::wstring::npos;
}

// "C:\" and "a" give "C:\a", "C:\data" and "a" give "C:\data\a". An empty name gives the directory
// with its closing backslash, the form ListingFilter needs.
std::wstring child_path(const std::wstring& directory, const std::wstring& name) {
  bool ends_in_separator = !directory.empty() && directory.back() == L'\\';
  return directory + (ends_in_separator ? L"" : L"\\") + name;
}

}  // namespace

HRESULT CDirectory::open(Module* module, const std::wstring& path, DirectoryOpening opening, IDirectory** result) {
  if (!result) return E_POINTER;
  *result = nullptr;
  // A directory that is already there counts as success. The same error code is also given when a
  // file has that name, which is why is_directory is asked afterwards in both modes.
  if (opening == DirectoryOpening::CreateIfMissing && !CreateDirectoryW(path.c_str(), nullptr) &&
      GetLastError() != ERROR_ALREADY_EXISTS) {
    return E_FAIL;
  }
  if (!is_directory(path)) return E_FAIL;
  return create_object<CDirectory>(module, nullptr, IID_IDirectory, reinterpret_cast<void**>(result), path);
}

STDMETHODIMP CDirectory::CreateSubdirectory(HostString* name, IDirectory** result) {
  if (!result) return E_POINTER;
  *result = nullptr;
  std::wstring entry = wide_of(name);
  if (!is_plain_entry_name(entry)) return E_INVALIDARG;
  return open(module(), child_path(path(), entry), DirectoryOpening::CreateIfMissing, result);
}

STDMETHODIMP CDirectory::CreateSubdirectory(BSTR name, IDirectory** result) {
  return with_text(module(), name, [&](HostString* text) { return CreateSubdirectory(text, result); });
}

// Both kinds share one cookie map, so the kind is compared too: a cookie from EnumFirstFile is
// refused by EnumNextDirectory.
DirectoryListing* CDirectory::listing(EntryKind kind, LONG cookie) const {
  DirectoryListing* found = listings_.find(cookie);
  return found && found->kind() == kind ? found : nullptr;
}

// Nothing is read from the disk here; the search starts at the first call of next, so an empty
// directory still yields a valid cookie.
HRESULT CDirectory::first(EntryKind kind, LONG* cookie) {
  if (!cookie) return E_POINTER;
  *cookie = 0;
  ListingFilter everything{child_path(path(), L""), L"", L""};
  auto state =
      std::unique_ptr<DirectoryListing>(new (std::nothrow) DirectoryListing(everything, kind, ListedName::EntryOnly));
  if (!state) return E_OUTOFMEMORY;
  *cookie = listings_.add(std::move(state));
  return S_OK;
}

HRESULT CDirectory::next(EntryKind kind, LONG cookie, HostString** name) {
  if (!name) return E_POINTER;
  *name = nullptr;
  DirectoryListing* found = listing(kind, cookie);
  return found ? next_name(module()->host(), *found, name) : E_INVALIDARG;
}

HRESULT CDirectory::reset(EntryKind kind, LONG cookie) {
  DirectoryListing* found = listing(kind, cookie);
  if (!found) return E_INVALIDARG;
  found->reset();
  return S_OK;
}

HRESULT CDirectory::end(EntryKind kind, LONG cookie) {
  // Checked before removal, so a cookie of the other kind is refused and its listing survives.
  if (!listing(kind, cookie)) return E_INVALIDARG;
  // Destroys the listing, and its destructor closes the Win32 search handle.
  listings_.remove(cookie);
  return S_OK;
}

STDMETHODIMP CDirectory::EnumNextDirectory(LONG cookie, HostString** name) {
  return next(EntryKind::Directory, cookie, name);
}
STDMETHODIMP CDirectory::EnumResetDirectory(LONG cookie) { return reset(EntryKind::Directory, cookie); }
STDMETHODIMP CDirectory::EnumNextFile(LONG cookie, HostString** name) { return next(EntryKind::File, cookie, name); }
STDMETHODIMP CDirectory::EnumResetFile(LONG cookie) { return reset(EntryKind::File, cookie); }

STDMETHODIMP CDirectory::EnumNextDirectory(LONG cookie, BSTR* name) {
  return string_result(name, [&](HostString** text) { return EnumNextDirectory(cookie, text); });
}
STDMETHODIMP CDirectory::EnumNextFile(LONG cookie, BSTR* name) {
  return string_result(name, [&](HostString** text) { return EnumNextFile(cookie, text); });
}

}  // namespace kz
