/*
 * Binds the shared TextWriting code to wchar_t units and the Unicode interfaces, so changes to how
 * text is written belong in that base and not here.
 */
#pragma once
// A UTF-16 text file opened for reading and writing.
#include "storage/files/file_internal_interfaces.h"
#include "storage/files/text_writing.h"

namespace kz {

class CFileTextUnicodeWritable : public TextWriting<wchar_t, IFileTextWritableInternal, IFileTextUnicodeWritable> {
 public:
  using Self = CFileTextUnicodeWritable;
  static constexpr ModuleSlot kSlot = ModuleSlot::None;
  // The readable ids are answered with the writable pointers, so code that just reads accepts this
  // object too. That relies on each writable interface extending its readable one; otherwise a
  // caller would use the wrong method table.
  static constexpr InterfaceEntry<Self> kInterfaces[] = {
      {IID_IUnknown, as<Self, IFileTextWritableInternal>},
      {__uuidof(IFileInternal), as<Self, IFileTextWritableInternal>},
      {__uuidof(IFileTextReadableInternal), as<Self, IFileTextWritableInternal>},
      {__uuidof(IFileTextWritableInternal), as<Self, IFileTextWritableInternal>},
      {IID_IDispatch, as<Self, IFileTextUnicodeWritable>},
      {IID_IFile, as<Self, IFileTextUnicodeWritable>},
      {IID_IFileTextUnicodeReadable, as<Self, IFileTextUnicodeWritable>},
      {IID_IFileTextUnicodeWritable, as<Self, IFileTextUnicodeWritable>},
      {IID_ISupportErrorInfo, as<Self, ISupportErrorInfo>},
      {IID_IClassInformation, as<Self, IClassInformation>},
  };

  // Takes over the handle: file is moved, so the caller's FileHandle is given up.
  CFileTextUnicodeWritable(Module* module, FileHandle file, std::wstring path, ByteOrder order)
      : TextWriting(module, std::move(file), std::move(path), order) {}
};

}  // namespace kz
