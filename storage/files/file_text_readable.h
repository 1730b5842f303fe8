/*
 * Binds the shared TextReading code to char units and the 8-bit interfaces. The class itself adds
 * the interface table and a constructor.
 */
#pragma once
// An 8-bit text file opened for reading only, read through the ANSI code page.
#include "storage/files/file_internal_interfaces.h"
#include "storage/files/text_reading.h"

namespace kz {

class CFileTextReadable : public TextReading<char, IFileTextReadableInternal, IFileTextReadable> {
 public:
  using Self = CFileTextReadable;
  static constexpr ModuleSlot kSlot = ModuleSlot::None;
  // The internal entries lead to one base and the automation entries to another, with IUnknown
  // fixed to the internal one. No writable interface is listed, in keeping with a file opened for
  // reading.
  static constexpr InterfaceEntry<Self> kInterfaces[] = {
      {IID_IUnknown, as<Self, IFileTextReadableInternal>},
      {__uuidof(IFileInternal), as<Self, IFileTextReadableInternal>},
      {__uuidof(IFileTextReadableInternal), as<Self, IFileTextReadableInternal>},
      {IID_IDispatch, as<Self, IFileTextReadable>},
      {IID_IFile, as<Self, IFileTextReadable>},
      {IID_IFileTextReadable, as<Self, IFileTextReadable>},
      {IID_ISupportErrorInfo, as<Self, ISupportErrorInfo>},
      {IID_IClassInformation, as<Self, IClassInformation>},
  };

  // The handle and path are moved into the base, which owns them from then on.
  CFileTextReadable(Module* module, FileHandle file, std::wstring path, ByteOrder order)
      : TextReading(module, std::move(file), std::move(path), order) {}
};

}  // namespace kz
