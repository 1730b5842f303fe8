/*
 * Binds the shared TextReading code to wchar_t, which on Windows is one UTF-16 unit, so a
 * character outside the basic plane takes two.
 */
#pragma once
// A UTF-16 text file opened for reading only.
#include "storage/files/file_internal_interfaces.h"
#include "storage/files/text_reading.h"

namespace kz {

class CFileTextUnicodeReadable : public TextReading<wchar_t, IFileTextReadableInternal, IFileTextUnicodeReadable> {
 public:
  using Self = CFileTextUnicodeReadable;
  static constexpr ModuleSlot kSlot = ModuleSlot::None;
  // The internal interface is the one the 8-bit reader also lists, so holding it does not tell the
  // unit width. The automation interface differs: IFileTextReadable is absent here.
  static constexpr InterfaceEntry<Self> kInterfaces[] = {
      {IID_IUnknown, as<Self, IFileTextReadableInternal>},
      {__uuidof(IFileInternal), as<Self, IFileTextReadableInternal>},
      {__uuidof(IFileTextReadableInternal), as<Self, IFileTextReadableInternal>},
      {IID_IDispatch, as<Self, IFileTextUnicodeReadable>},
      {IID_IFile, as<Self, IFileTextUnicodeReadable>},
      {IID_IFileTextUnicodeReadable, as<Self, IFileTextUnicodeReadable>},
      {IID_ISupportErrorInfo, as<Self, ISupportErrorInfo>},
      {IID_IClassInformation, as<Self, IClassInformation>},
  };

  // order is handed to the base unchanged.
  CFileTextUnicodeReadable(Module* module, FileHandle file, std::wstring path, ByteOrder order)
      : TextReading(module, std::move(file), std::move(path), order) {}
};

}  // namespace kz
