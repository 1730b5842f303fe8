/*
 * Declares the directory object, which answers an internal interface with HostString names and an
 * automation interface with BSTR names. Methods whose signature is the same in both are written
 * once and override both. Each enumeration runs first, next until the listing is exhausted, then
 * end, with the cookie from first passed to the later calls.
 */
#pragma once
// A directory: its attributes, its subdirectories and the enumeration of its entries.
#include <string>

#include "storage/files/directory_listing.h"
#include "storage/files/enumeration_cookies.h"
#include "storage/files/file_internal_interfaces.h"
#include "storage/files/path_properties.h"

namespace kz {

// CreateIfMissing also accepts a directory that already exists.
enum class DirectoryOpening { MustExist, CreateIfMissing };

class CDirectory : public PathProperties<IDirectoryInternal, IDirectory> {
 public:
  using Self = CDirectory;
  static constexpr ModuleSlot kSlot = ModuleSlot::None;
  // The class inherits IUnknown along several paths, so IID_IUnknown is tied to one of them: COM
  // requires the same pointer for each IUnknown query on an object.
  static constexpr InterfaceEntry<Self> kInterfaces[] = {
      {IID_IUnknown, as<Self, IDirectoryInternal>},
      {__uuidof(IDirectoryInternal), as<Self, IDirectoryInternal>},
      {IID_IDispatch, as<Self, IDirectory>},
      {IID_IDirectory, as<Self, IDirectory>},
      {IID_ISupportErrorInfo, as<Self, ISupportErrorInfo>},
      {IID_IClassInformation, as<Self, IClassInformation>},
  };

  // An object for the directory at path (already resolved); E_FAIL when it is not a
  // directory or cannot be made.
  static HRESULT open(Module* module, const std::wstring& path, DirectoryOpening opening, IDirectory** result);

  CDirectory(Module* module, std::wstring path) : PathProperties(module, std::move(path)) {}

  STDMETHODIMP CreateSubdirectory(HostString* name, IDirectory** result) override;
  STDMETHODIMP EnumFirstDirectory(LONG* cookie) override { return first(EntryKind::Directory, cookie); }
  STDMETHODIMP EnumNextDirectory(LONG cookie, HostString** name) override;
  STDMETHODIMP EnumResetDirectory(LONG cookie) override;
  STDMETHODIMP EnumEndDirectory(LONG cookie) override { return end(EntryKind::Directory, cookie); }
  STDMETHODIMP EnumFirstFile(LONG* cookie) override { return first(EntryKind::File, cookie); }
  STDMETHODIMP EnumNextFile(LONG cookie, HostString** name) override;
  STDMETHODIMP EnumResetFile(LONG cookie) override;
  STDMETHODIMP EnumEndFile(LONG cookie) override { return end(EntryKind::File, cookie); }

  // These take the automation strings and forward to the HostString overloads above.
  STDMETHODIMP CreateSubdirectory(BSTR name, IDirectory** result) override;
  STDMETHODIMP EnumNextDirectory(LONG cookie, BSTR* name) override;
  STDMETHODIMP EnumNextFile(LONG cookie, BSTR* name) override;

 private:
  // The pointer is borrowed from listings_ and is valid until end removes the cookie; null means
  // an unknown cookie or one of the other kind.
  DirectoryListing* listing(EntryKind kind, LONG cookie) const;
  HRESULT first(EntryKind kind, LONG* cookie);
  HRESULT next(EntryKind kind, LONG cookie, HostString** name);
  HRESULT reset(EntryKind kind, LONG cookie);
  HRESULT end(EntryKind kind, LONG cookie);

  // One counter numbers both kinds, so a file listing may get 1 and a directory listing 2.
  // Listings never ended are destroyed with this object.
  EnumerationCookies<DirectoryListing> listings_;
};

}  // namespace kz
