/*
 * Implements the file manager: it turns names into full paths, runs Win32 operations on them and
 * creates the objects for opened files, directories and mappings. Names are resolved first, then a
 * small helper runs the operation and turns its outcome into an HRESULT. Enumerations of files and
 * volumes live in two separate cookie maps until their End call. The second half holds the BSTR
 * overloads, which convert strings and flags and call the HostString versions in the first half.
 */
#include "storage/files/file_manager.h"

#include <memory>
#include <new>
#include <string>
#include <utility>

#include "module/automation.h"
#include "storage/files/base_directory.h"
#include "storage/files/directory.h"
#include "storage/files/file_binary_readable.h"
#include "storage/files/file_binary_writable.h"
#include "storage/files/text_files.h"
#include "storage/files/memory_mapped_file.h"
#include "storage/files/directory_copy.h"
#include "storage/files/file_opening.h"
#include "storage/files/listing_text.h"
#include "storage/files/open_failure.h"
#include "storage/files/utf16_byte_order.h"

namespace kz {

namespace {

// Decides whether open_text has to settle a byte order before it creates the object.
enum class TextWidth { Ansi, Utf16 };

// Opens the file before any object exists, so a failed open leaves *result null and creates
// nothing. Class is the object made and Interface the one handed out; Interface is deduced from
// result, so callers name only Class.
template <class Class, class Interface>
HRESULT open_binary(Module* module, HostString* name, FileAccess access, FileDisposition disposition,
                    Interface** result) {
  if (!result) return E_POINTER;
  *result = nullptr;
  FileHandle file;
  std::wstring path;
  HRESULT hr = open_named_file(name, access, disposition, &file, &path);
  if (FAILED(hr)) return hr;
  // The handle moves into the object. If creation fails, the handle is still closed by whichever
  // FileHandle holds it.
  return create_object<Class>(module, nullptr, __uuidof(Interface), reinterpret_cast<void**>(result), std::move(file),
                              path);
}

// Works as open_binary does, with one step more: the byte order is settled between opening and
// creating, because the object receives it as a constructor argument.
template <class Class, class Interface>
HRESULT open_text(Module* module, HostString* name, FileAccess access, FileDisposition disposition, TextWidth width,
                  Interface** result) {
  if (!result) return E_POINTER;
  *result = nullptr;
  FileHandle file;
  std::wstring path;
  HRESULT hr = open_named_file(name, access, disposition, &file, &path);
  if (FAILED(hr)) return hr;
  ByteOrder order = ByteOrder::Native;
  // Only UTF-16 files take this step; 8-bit files keep Native. The disposition goes along so that
  // the function can tell an existing file from one just created or emptied. On failure the local
  // FileHandle closes the file.
  if (width == TextWidth::Utf16 && !settle_utf16_byte_order(file, disposition, &order)) return E_FAIL;
  return create_object<Class>(module, nullptr, __uuidof(Interface), reinterpret_cast<void**>(result), std::move(file),
                              path, order);
}

// Runs a Win32 call on one or two resolved names.
template <class Call>
HRESULT on_path(HostString* name, Call call) {
  std::wstring path;
  HRESULT hr = resolved_name(name, &path);
  if (FAILED(hr)) return hr;
  // Any failure of the call becomes E_FAIL; only errors from resolving the name keep their own
  // code.
  return call(path) ? S_OK : E_FAIL;
}

// The operation returns its own HRESULT, which passes through unchanged. It runs only when both
// names resolve, so a bad destination leaves the source untouched.
template <class Operation>
HRESULT on_path_pair(HostString* source, HostString* destination, Operation operation) {
  std::wstring from;
  std::wstring to;
  HRESULT hr = resolved_name(source, &from);
  if (SUCCEEDED(hr)) hr = resolved_name(destination, &to);
  return FAILED(hr) ? hr : operation(from, to);
}

// Adapts on_path_pair to Win32 calls that return BOOL.
template <class Call>
HRESULT on_paths(HostString* source, HostString* destination, Call call) {
  return on_path_pair(source, destination,
                      [&](const std::wstring& from, const std::wstring& to) { return call(from, to) ? S_OK : E_FAIL; });
}

// The directory part of a prefix such as "data\log" and the name part after it.
ListingFilter filter_of(const std::wstring& resolved_prefix, const std::wstring& suffix) {
  // For "C:\data\log" the last backslash is at 7, so cut is 8 and the parts are "C:\data\" and
  // "log". Without a backslash rfind gives npos, npos + 1 wraps to 0, and the whole text becomes
  // the name part.
  size_t cut = resolved_prefix.rfind(L'\\') + 1;
  return {resolved_prefix.substr(0, cut), resolved_prefix.substr(cut), suffix};
}

}  // namespace

STDMETHODIMP CFileManager::OpenDirectory(HostString* directoryPath, BYTE create, IDirectory** result) {
  if (!result) return E_POINTER;
  *result = nullptr;
  std::wstring path;
  HRESULT hr = resolved_name(directoryPath, &path);
  if (FAILED(hr)) return hr;
  // Any nonzero flag asks for creation; one missing level can be made, since CreateDirectoryW
  // needs the parent to exist.
  DirectoryOpening opening = create ? DirectoryOpening::CreateIfMissing : DirectoryOpening::MustExist;
  return CDirectory::open(module(), path, opening, result);
}

STDMETHODIMP CFileManager::DeleteDirectory(HostString* directoryPath) {
  // RemoveDirectoryW removes only an empty directory, so one with entries gives E_FAIL and keeps
  // them.
  return on_path(directoryPath, [](const std::wstring& path) { return RemoveDirectoryW(path.c_str()); });
}

STDMETHODIMP CFileManager::CopyDirectory(HostString* source, HostString* destination, BYTE overwrite) {
  ExistingFiles existing = overwrite ? ExistingFiles::Overwrite : ExistingFiles::Keep;
  // Uses on_path_pair rather than on_paths so that E_INVALIDARG, given for a destination inside
  // the source, reaches the caller and is not flattened to E_FAIL.
  return on_path_pair(source, destination, [existing](const std::wstring& from, const std::wstring& to) {
    return copy_directory(from, to, existing);
  });
}

STDMETHODIMP CFileManager::MoveDirectory(HostString* source, HostString* destination) {
  return on_paths(source, destination, [](const std::wstring& from, const std::wstring& to) {
    // Moves the directory with its contents, but only within one volume and only to a name not yet
    // in use.
    return ::MoveFileW(from.c_str(), to.c_str());
  });
}

STDMETHODIMP CFileManager::OpenReadOnlyAsBinary(HostString* filename, IFileBinaryReadable** result) {
  // Read-only access lets others read the file at the same time; the writable opens below share
  // nothing.
  return open_binary<CFileBinaryReadable>(module(), filename, FileAccess::ReadOnly, FileDisposition::MustExist, result);
}

STDMETHODIMP CFileManager::OpenAsBinary(HostString* filename, KZFileModeConstants fileMode,
                                        IFileBinaryWritable** result) {
  FileDisposition disposition;
  // The mode is translated before the file is touched, so a refused mode cannot create or empty a
  // file.
  HRESULT hr = disposition_of(fileMode, &disposition);
  if (FAILED(hr)) return hr;
  return open_binary<CFileBinaryWritable>(module(), filename, FileAccess::ReadWrite, disposition, result);
}

STDMETHODIMP CFileManager::OpenReadOnlyAsText(HostString* filename, IFileTextReadable** result) {
  return open_text<CFileTextReadable>(module(), filename, FileAccess::ReadOnly, FileDisposition::MustExist,
                                      TextWidth::Ansi, result);
}

// Differs from OpenAsBinary in the class created and in passing Ansi, which skips the byte order
// step.
STDMETHODIMP CFileManager::OpenAsText(HostString* filename, KZFileModeConstants fileMode, IFileTextWritable** result) {
  FileDisposition disposition;
  HRESULT hr = disposition_of(fileMode, &disposition);
  if (FAILED(hr)) return hr;
  return open_text<CFileTextWritable>(module(), filename, FileAccess::ReadWrite, disposition, TextWidth::Ansi, result);
}

STDMETHODIMP CFileManager::OpenReadOnlyAsTextUnicode(HostString* filename, IFileTextUnicodeReadable** result) {
  return open_text<CFileTextUnicodeReadable>(module(), filename, FileAccess::ReadOnly, FileDisposition::MustExist,
                                             TextWidth::Utf16, result);
}

STDMETHODIMP CFileManager::OpenAsTextUnicode(HostString* filename, KZFileModeConstants fileMode,
                                             IFileTextUnicodeWritable** result) {
  FileDisposition disposition;
  HRESULT hr = disposition_of(fileMode, &disposition);
  if (FAILED(hr)) return hr;
  // Read and write access lets the byte order step work on the file in both directions before the
  // text object takes it over.
  return open_text<CFileTextUnicodeWritable>(module(), filename, FileAccess::ReadWrite, disposition, TextWidth::Utf16,
                                             result);
}

STDMETHODIMP CFileManager::DeleteFile(HostString* filename) {
  // windows.h may define DeleteFile as DeleteFileW, which renames this member as well. The leading
  // :: makes the call reach the Win32 function and not the member.
  return on_path(filename, [](const std::wstring& path) { return ::DeleteFileW(path.c_str()); });
}

STDMETHODIMP CFileManager::CopyFile(HostString* source, HostString* destination, BYTE overwrite) {
  return on_paths(source, destination, [overwrite](const std::wstring& from, const std::wstring& to) {
    // The Win32 flag means fail if the file exists, the reverse of overwrite, hence the swapped
    // values.
    return ::CopyFileW(from.c_str(), to.c_str(), overwrite ? FALSE : TRUE);
  });
}

// An existing destination makes the move fail; there is no overwrite flag as in CopyFile.
STDMETHODIMP CFileManager::MoveFile(HostString* source, HostString* destination) {
  return on_paths(source, destination, [](const std::wstring& from, const std::wstring& to) {
    return ::MoveFileW(from.c_str(), to.c_str());
  });
}

STDMETHODIMP CFileManager::OpenMapped(HostString* filename, IMemoryMappedFile** result) {
  if (!result) return E_POINTER;
  *result = nullptr;
  std::wstring path;
  HRESULT hr = resolved_name(filename, &path);
  if (FAILED(hr)) return hr;
  // Opened directly and not through open_named_file, so that a failure can go to
  // mapped_open_failed, which also receives the module.
  FileHandle file = FileHandle::open(path, FileAccess::ReadOnly, FileDisposition::MustExist);
  if (!file.is_open()) return mapped_open_failed(module(), path);
  FileMapping mapping;
  // The file was opened by now, so a mapping failure takes the ordinary open_failed route; the
  // handle closes on return.
  if (!mapping.map(file)) return open_failed(path);
  // File and mapping both move into the object, so they last as long as it does.
  return create_object<CMemoryMappedFile>(module(), nullptr, IID_IMemoryMappedFile, reinterpret_cast<void**>(result),
                                          std::move(file), std::move(mapping));
}

// Checks the filters and stores a listing, but does not search yet: a prefix that matches nothing
// still gives a cookie, and the first EnumNextFile finds the end.
STDMETHODIMP CFileManager::EnumFirstFile(LONG* cookie, HostString* prefixFilter, HostString* suffixFilter) {
  if (!cookie) return E_POINTER;
  *cookie = 0;
  std::wstring suffix = wide_of(suffixFilter);
  // The suffix filters names; it cannot lead into another directory.
  if (suffix.find_first_of(L"\\/") != std::wstring::npos) return E_INVALIDARG;
  // The prefix may name a directory, so it is resolved before it is split. With the base directory
  // "C:\app", the prefix "data\log" and the suffix ".txt" lead to the search pattern
  // "C:\app\data\log*.txt".
  std::wstring prefix = resolved_path(wide_of(prefixFilter));
  auto listing = std::unique_ptr<DirectoryListing>(
      new (std::nothrow) DirectoryListing(filter_of(prefix, suffix), EntryKind::File, ListedName::FullPath));
  if (!listing) return E_OUTOFMEMORY;
  *cookie = file_listings_.add(std::move(listing));
  return S_OK;
}

// Names come back as full paths, because the listing was made with FullPath, whereas CDirectory
// gives bare entry names.
STDMETHODIMP CFileManager::EnumNextFile(LONG cookie, HostString** path) {
  if (!path) return E_POINTER;
  *path = nullptr;
  DirectoryListing* listing = file_listings_.find(cookie);
  return listing ? next_name(module()->host(), *listing, path) : E_INVALIDARG;
}

// Removal destroys the listing and closes its search; ending the same cookie twice gives
// E_INVALIDARG.
STDMETHODIMP CFileManager::EnumEndFile(LONG cookie) { return file_listings_.remove(cookie) ? S_OK : E_INVALIDARG; }

// Volumes have their own map with its own counter, so a file cookie and a volume cookie can both
// be 1. Each must go back to the methods of its own kind.
STDMETHODIMP CFileManager::EnumFirstVolume(LONG* cookie) {
  if (!cookie) return E_POINTER;
  *cookie = 0;
  auto listing = std::unique_ptr<VolumeListing>(new (std::nothrow) VolumeListing());
  if (!listing) return E_OUTOFMEMORY;
  *cookie = volume_listings_.add(std::move(listing));
  return S_OK;
}

// The output is cleared before the lookup, so a refused cookie leaves a null string.
STDMETHODIMP CFileManager::EnumNextVolume(LONG cookie, HostString** volume) {
  if (!volume) return E_POINTER;
  *volume = nullptr;
  VolumeListing* listing = volume_listings_.find(cookie);
  return listing ? next_name(module()->host(), *listing, volume) : E_INVALIDARG;
}

// Restarts the listing under the same cookie, which stays valid until EnumEndVolume.
STDMETHODIMP CFileManager::EnumResetVolume(LONG cookie) {
  VolumeListing* listing = volume_listings_.find(cookie);
  if (!listing) return E_INVALIDARG;
  listing->reset();
  return S_OK;
}

STDMETHODIMP CFileManager::EnumEndVolume(LONG cookie) { return volume_listings_.remove(cookie) ? S_OK : E_INVALIDARG; }

// Automation wrappers.

STDMETHODIMP CFileManager::OpenDirectory(BSTR directoryPath, VARIANT_BOOL create, IDirectory** result) {
  // The lambda's HostString* argument selects the overload above, so the call does not come back
  // here. to_flag turns the VARIANT_BOOL into the BYTE that overload takes.
  return with_text(module(), directoryPath,
                   [&](HostString* path) { return OpenDirectory(path, to_flag(create), result); });
}

STDMETHODIMP CFileManager::DeleteDirectory(BSTR directoryPath) {
  return with_text(module(), directoryPath, [&](HostString* path) { return DeleteDirectory(path); });
}

STDMETHODIMP CFileManager::CopyDirectory(BSTR source, BSTR destination, VARIANT_BOOL overwrite) {
  // with_texts supplies both converted strings to one lambda, in the order source, destination.
  return with_texts(module(), source, destination,
                    [&](HostString* from, HostString* to) { return CopyDirectory(from, to, to_flag(overwrite)); });
}

STDMETHODIMP CFileManager::MoveDirectory(BSTR source, BSTR destination) {
  return with_texts(module(), source, destination,
                    [&](HostString* from, HostString* to) { return MoveDirectory(from, to); });
}

STDMETHODIMP CFileManager::OpenReadOnlyAsBinary(BSTR filename, IFileBinaryReadable** result) {
  return with_text(module(), filename, [&](HostString* name) { return OpenReadOnlyAsBinary(name, result); });
}

STDMETHODIMP CFileManager::OpenAsBinary(BSTR filename, KZFileModeConstants fileMode, IFileBinaryWritable** result) {
  // The mode passes through untouched; the HostString overload validates it.
  return with_text(module(), filename, [&](HostString* name) { return OpenAsBinary(name, fileMode, result); });
}

STDMETHODIMP CFileManager::OpenReadOnlyAsText(BSTR filename, IFileTextReadable** result) {
  return with_text(module(), filename, [&](HostString* name) { return OpenReadOnlyAsText(name, result); });
}

STDMETHODIMP CFileManager::OpenAsText(BSTR filename, KZFileModeConstants fileMode, IFileTextWritable** result) {
  return with_text(module(), filename, [&](HostString* name) { return OpenAsText(name, fileMode, result); });
}

STDMETHODIMP CFileManager::OpenReadOnlyAsTextUnicode(BSTR filename, IFileTextUnicodeReadable** result) {
  return with_text(module(), filename, [&](HostString* name) { return OpenReadOnlyAsTextUnicode(name, result); });
}

STDMETHODIMP CFileManager::OpenAsTextUnicode(BSTR filename, KZFileModeConstants fileMode,
                                             IFileTextUnicodeWritable** result) {
  return with_text(module(), filename, [&](HostString* name) { return OpenAsTextUnicode(name, fileMode, result); });
}

STDMETHODIMP CFileManager::DeleteFile(BSTR filename) {
  return with_text(module(), filename, [&](HostString* name) { return DeleteFile(name); });
}

STDMETHODIMP CFileManager::CopyFile(BSTR source, BSTR destination, VARIANT_BOOL overwrite) {
  return with_texts(module(), source, destination,
                    [&](HostString* from, HostString* to) { return CopyFile(from, to, to_flag(overwrite)); });
}

STDMETHODIMP CFileManager::MoveFile(BSTR source, BSTR destination) {
  return with_texts(module(), source, destination,
                    [&](HostString* from, HostString* to) { return MoveFile(from, to); });
}

STDMETHODIMP CFileManager::OpenMapped(BSTR filename, IMemoryMappedFile** result) {
  return with_text(module(), filename, [&](HostString* name) { return OpenMapped(name, result); });
}

STDMETHODIMP CFileManager::EnumFirstFile(LONG* cookie, BSTR prefixFilter, BSTR suffixFilter) {
  // The cookie pointer is handed on as it came, and the inner method checks it for null.
  return with_texts(module(), prefixFilter, suffixFilter,
                    [&](HostString* prefix, HostString* suffix) { return EnumFirstFile(cookie, prefix, suffix); });
}

STDMETHODIMP CFileManager::EnumNextFile(LONG cookie, BSTR* path) {
  // string_result works the other way from with_text: the inner call produces a HostString, which
  // is then delivered through the caller's BSTR pointer.
  return string_result(path, [&](HostString** text) { return EnumNextFile(cookie, text); });
}

STDMETHODIMP CFileManager::EnumNextVolume(LONG cookie, BSTR* volume) {
  return string_result(volume, [&](HostString** text) { return EnumNextVolume(cookie, text); });
}

}  // namespace kz
