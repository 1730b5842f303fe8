/*
 * Combines the reading methods of BinaryReading with the table of interfaces the object answers;
 * it adds no operations of its own.
 */
#pragma once
// A binary file opened for reading only.
#include "storage/files/binary_reading.h"
#include "storage/files/file_internal_interfaces.h"

namespace kz {

class CFileBinaryReadable : public BinaryReading<IFileBinaryReadableInternal, IFileBinaryReadable> {
 public:
  using Self = CFileBinaryReadable;
  static constexpr ModuleSlot kSlot = ModuleSlot::None;
  // The internal interfaces derive from one another in a single line, so the same pointer serves
  // IFileInternal and IFileBinaryReadableInternal.
  static constexpr InterfaceEntry<Self> kInterfaces[] = {
      {IID_IUnknown, as<Self, IFileBinaryReadableInternal>},
      {__uuidof(IFileInternal), as<Self, IFileBinaryReadableInternal>},
      {__uuidof(IFileBinaryReadableInternal), as<Self, IFileBinaryReadableInternal>},
      {IID_IDispatch, as<Self, IFileBinaryReadable>},
      {IID_IFile, as<Self, IFileBinaryReadable>},
      {IID_IFileBinaryReadable, as<Self, IFileBinaryReadable>},
      {IID_ISupportErrorInfo, as<Self, ISupportErrorInfo>},
      {IID_IClassInformation, as<Self, IClassInformation>},
  };

  // Takes over the open file handle, which is then closed with this object.
  CFileBinaryReadable(Module* module, FileHandle file, std::wstring path)
      : BinaryReading(module, std::move(file), std::move(path)) {}
};

}  // namespace kz
