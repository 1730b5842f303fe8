/*
 * Binds the shared TextWriting code to char units. The Unicode writer uses the same template and
 * internal interface, so a change to either affects both classes.
 */
#pragma once
// An 8-bit text file opened for reading and writing, through the ANSI code page.
#include "storage/files/file_internal_interfaces.h"
#include "storage/files/text_writing.h"

namespace kz {

class CFileTextWritable : public TextWriting<char, IFileTextWritableInternal, IFileTextWritable> {
 public:
  using Self = CFileTextWritable;
  static constexpr ModuleSlot kSlot = ModuleSlot::None;
  // An id missing from this table is not offered even if a base implements it, so a new interface
  // needs its own entry. IFile and both text interfaces share one pointer, the most derived of the
  // three.
  static constexpr InterfaceEntry<Self> kInterfaces[] = {
      {IID_IUnknown, as<Self, IFileTextWritableInternal>},
      {__uuidof(IFileInternal), as<Self, IFileTextWritableInternal>},
      {__uuidof(IFileTextReadableInternal), as<Self, IFileTextWritableInternal>},
      {__uuidof(IFileTextWritableInternal), as<Self, IFileTextWritableInternal>},
      {IID_IDispatch, as<Self, IFileTextWritable>},
      {IID_IFile, as<Self, IFileTextWritable>},
      {IID_IFileTextReadable, as<Self, IFileTextWritable>},
      {IID_IFileTextWritable, as<Self, IFileTextWritable>},
      {IID_ISupportErrorInfo, as<Self, ISupportErrorInfo>},
      {IID_IClassInformation, as<Self, IClassInformation>},
  };

  // path is taken by value and moved, so a caller passing a temporary pays for no copy.
  CFileTextWritable(Module* module, FileHandle file, std::wstring path, ByteOrder order)
      : TextWriting(module, std::move(file), std::move(path), order) {}
};

}  // namespace kz
