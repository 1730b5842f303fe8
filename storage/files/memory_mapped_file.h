#pragma once
// A whole file mapped read-only into memory; the view, the mapping and the file are
// released with the object.
#include <string>

#include "module/object.h"
#include "storage/files/file_handle.h"
#include "storage/files/file_internal_interfaces.h"
#include "storage/files/file_mapping.h"

namespace kz {

class CMemoryMappedFile : public IMemoryMappedFileInternal,
                          public ObjectBase,
                          public Dispatch<IMemoryMappedFile>,
                          public ErrorSupport<IMemoryMappedFile>,
                          public ClassInformation<CMemoryMappedFile, IMemoryMappedFileInternal> {
 public:
  using Self = CMemoryMappedFile;
  static constexpr ModuleSlot kSlot = ModuleSlot::None;
  // IUnknown goes through the internal interface, so comparing two IUnknown pointers of one object
  // gives equality whichever interface the query started from.
  static constexpr InterfaceEntry<Self> kInterfaces[] = {
      {IID_IUnknown, as<Self, IMemoryMappedFileInternal>},
      {__uuidof(IMemoryMappedFileInternal), as<Self, IMemoryMappedFileInternal>},
      {IID_IDispatch, as<Self, IMemoryMappedFile>},
      {IID_IMemoryMappedFile, as<Self, IMemoryMappedFile>},
      {IID_ISupportErrorInfo, as<Self, ISupportErrorInfo>},
      {IID_IClassInformation, as<Self, IClassInformation>},
  };

  CMemoryMappedFile(Module* module, FileHandle file, FileMapping mapping);

  STDMETHODIMP get_ptr(LONG* result) override;
  STDMETHODIMP get_Size(LONG* result) override;
  STDMETHODIMP GetView(const void** data, LONG* size) override;

 private:
  // Declared before the mapping on purpose: members are destroyed in reverse order, so the mapping
  // is released while the file handle still exists.
  FileHandle file_;
  FileMapping mapping_;
};

}  // namespace kz
