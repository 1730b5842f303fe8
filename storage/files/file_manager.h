/*
 * Offers one set of file operations to two kinds of caller: internal code passes HostString names
 * and BYTE flags, automation clients pass BSTR names and VARIANT_BOOL flags. Both reach the same
 * object through its interface table, and C++ overloading keeps the two versions of a method
 * apart. The opening methods hand out separate objects for files, directories and mappings, while
 * an enumeration stays inside the manager and is known to its caller by a LONG cookie. An
 * enumeration runs from its First method through Next calls to its End method.
 */
#pragma once
// The module's one file manager: opens files, directories and mappings, copies,
// moves and deletes, and enumerates files and volumes.
#include "module/object.h"
#include "storage/files/directory_listing.h"
#include "storage/files/enumeration_cookies.h"
#include "storage/files/file_internal_interfaces.h"
#include "storage/files/volume_listing.h"

namespace kz {

// Both interface families meet here. A method with text in its signature needs two overrides, and
// one such as EnumEndFile, whose signature is the same for both kinds of caller, needs one. A
// change to a text-taking operation has to reach both overloads, or internal and automation
// callers will see different behaviour.
class CFileManager : public IFileManagerInternal,
                     public ObjectBase,
                     public Dispatch<IFileManager2>,
                     public ErrorSupport<IFileManager2>,
                     public ClassInformation<CFileManager, IFileManagerInternal> {
 public:
  using Self = CFileManager;
  static constexpr ModuleSlot kSlot = ModuleSlot::FileManager;
  // COM requires every query for IUnknown on one object to give the same pointer. Several bases
  // lead to an IUnknown, so the entry names one of them. IFileManager and IFileManager2 share a
  // pointer, which holds as long as the second interface extends the first.
  static constexpr InterfaceEntry<Self> kInterfaces[] = {
      {IID_IUnknown, as<Self, IFileManagerInternal>},
      {__uuidof(IFileManagerInternal), as<Self, IFileManagerInternal>},
      {IID_IDispatch, as<Self, IFileManager2>},
      {IID_IFileManager, as<Self, IFileManager2>},
      {IID_IFileManager2, as<Self, IFileManager2>},
      {IID_ISupportErrorInfo, as<Self, ISupportErrorInfo>},
      {IID_IClassInformation, as<Self, IClassInformation>},
  };

  explicit CFileManager(Module* module) : ObjectBase(module) {}

  // Internal interface.
  STDMETHODIMP OpenDirectory(HostString* directoryPath, BYTE create, IDirectory** result) override;
  STDMETHODIMP DeleteDirectory(HostString* directoryPath) override;
  STDMETHODIMP CopyDirectory(HostString* source, HostString* destination, BYTE overwrite) override;
  STDMETHODIMP MoveDirectory(HostString* source, HostString* destination) override;
  STDMETHODIMP OpenReadOnlyAsBinary(HostString* filename, IFileBinaryReadable** result) override;
  STDMETHODIMP OpenAsBinary(HostString* filename, KZFileModeConstants fileMode, IFileBinaryWritable** result) override;
  STDMETHODIMP OpenReadOnlyAsText(HostString* filename, IFileTextReadable** result) override;
  STDMETHODIMP OpenAsText(HostString* filename, KZFileModeConstants fileMode, IFileTextWritable** result) override;
  STDMETHODIMP OpenReadOnlyAsTextUnicode(HostString* filename, IFileTextUnicodeReadable** result) override;
  STDMETHODIMP OpenAsTextUnicode(HostString* filename, KZFileModeConstants fileMode,
                                 IFileTextUnicodeWritable** result) override;
  STDMETHODIMP DeleteFile(HostString* filename) override;
  STDMETHODIMP CopyFile(HostString* source, HostString* destination, BYTE overwrite) override;
  STDMETHODIMP MoveFile(HostString* source, HostString* destination) override;
  STDMETHODIMP OpenMapped(HostString* filename, IMemoryMappedFile** result) override;
  // Yields a cookie and no path; even the first path comes from EnumNextFile.
  STDMETHODIMP EnumFirstFile(LONG* cookie, HostString* prefixFilter, HostString* suffixFilter) override;
  STDMETHODIMP EnumNextFile(LONG cookie, HostString** path) override;
  STDMETHODIMP EnumEndFile(LONG cookie) override;
  STDMETHODIMP EnumFirstVolume(LONG* cookie) override;
  STDMETHODIMP EnumNextVolume(LONG cookie, HostString** volume) override;
  // Files have no counterpart to this, so a second pass over files needs a new EnumFirstFile.
  STDMETHODIMP EnumResetVolume(LONG cookie) override;
  STDMETHODIMP EnumEndVolume(LONG cookie) override;

  // Automation interface: the same operations over BSTR texts and automation Booleans.
  STDMETHODIMP OpenDirectory(BSTR directoryPath, VARIANT_BOOL create, IDirectory** result) override;
  // A bare nullptr fits both this overload and the HostString one, so a call on the class itself
  // needs a typed null.
  STDMETHODIMP DeleteDirectory(BSTR directoryPath) override;
  // VARIANT_TRUE is -1, not 1, so overwrite has to be tested against zero.
  STDMETHODIMP CopyDirectory(BSTR source, BSTR destination, VARIANT_BOOL overwrite) override;
  STDMETHODIMP MoveDirectory(BSTR source, BSTR destination) override;
  STDMETHODIMP OpenReadOnlyAsBinary(BSTR filename, IFileBinaryReadable** result) override;
  STDMETHODIMP OpenAsBinary(BSTR filename, KZFileModeConstants fileMode, IFileBinaryWritable** result) override;
  STDMETHODIMP OpenReadOnlyAsText(BSTR filename, IFileTextReadable** result) override;
  STDMETHODIMP OpenAsText(BSTR filename, KZFileModeConstants fileMode, IFileTextWritable** result) override;
  STDMETHODIMP OpenReadOnlyAsTextUnicode(BSTR filename, IFileTextUnicodeReadable** result) override;
  STDMETHODIMP OpenAsTextUnicode(BSTR filename, KZFileModeConstants fileMode,
                                 IFileTextUnicodeWritable** result) override;
  STDMETHODIMP DeleteFile(BSTR filename) override;
  STDMETHODIMP CopyFile(BSTR source, BSTR destination, VARIANT_BOOL overwrite) override;
  STDMETHODIMP MoveFile(BSTR source, BSTR destination) override;
  STDMETHODIMP OpenMapped(BSTR filename, IMemoryMappedFile** result) override;
  STDMETHODIMP EnumFirstFile(LONG* cookie, BSTR prefixFilter, BSTR suffixFilter) override;
  STDMETHODIMP EnumNextFile(LONG cookie, BSTR* path) override;
  STDMETHODIMP EnumNextVolume(LONG cookie, BSTR* volume) override;

 private:
  // Files and volumes have separate tables, so a cookie must go back to the methods of its own
  // kind. The tables end with the manager, and no cookie is usable after that.
  EnumerationCookies<DirectoryListing> file_listings_;
  EnumerationCookies<VolumeListing> volume_listings_;
};

}  // namespace kz
