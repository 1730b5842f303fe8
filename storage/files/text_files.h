/*
 * Builds the concrete COM classes for text files out of the reading and writing layers. Each
 * template passes its unit and interfaces down to its base class and adds an interface table and a
 * constructor. The aliases at the end fix the combinations: char for 8-bit text, wchar_t for
 * UTF-16.
 */
#pragma once
// The four text file classes: 8-bit text through the ANSI code page and UTF-16 text,
// each opened for reading only or for reading and writing. They differ only in the
// unit of their text and in their automation interfaces.
#include "storage/files/file_internal_interfaces.h"
#include "storage/files/text_reading.h"
#include "storage/files/text_writing.h"

namespace kz {

// Inherits its text methods from TextReading, so a change to reading belongs there and reaches the
// writable classes too.
template <class Unit, class Automation>
class TextFileReadable : public TextReading<Unit, IFileTextReadableInternal, Automation> {
 public:
  using Self = TextFileReadable;
  static constexpr ModuleSlot kSlot = ModuleSlot::None;
  // Base interface ids are answered with the pointer of the derived interface, whose method table
  // begins with the base's methods.
  static constexpr InterfaceEntry<Self> kInterfaces[] = {
      {IID_IUnknown, as<Self, IFileTextReadableInternal>},
      {__uuidof(IFileInternal), as<Self, IFileTextReadableInternal>},
      {__uuidof(IFileTextReadableInternal), as<Self, IFileTextReadableInternal>},
      {IID_IDispatch, as<Self, Automation>},
      {IID_IFile, as<Self, Automation>},
      {__uuidof(Automation), as<Self, Automation>},
      {IID_ISupportErrorInfo, as<Self, ISupportErrorInfo>},
      {IID_IClassInformation, as<Self, IClassInformation>},
  };

  // The byte order is taken as given and not detected here, so it must be settled before
  // construction. It has no effect for char, whose units are never swapped.
  TextFileReadable(Module* module, FileHandle file, std::wstring path, ByteOrder order)
      : TextReading<Unit, IFileTextReadableInternal, Automation>(module, std::move(file), std::move(path), order) {}
};

// Readable is the automation interface that Automation extends.
template <class Unit, class Readable, class Automation>
class TextFileWritable : public TextWriting<Unit, IFileTextWritableInternal, Automation> {
 public:
  using Self = TextFileWritable;
  static constexpr ModuleSlot kSlot = ModuleSlot::None;
  // The readable ids are listed beside the writable ones, so a client that knows only the reading
  // interfaces can use a writable file as well. An id left out here could not be queried.
  static constexpr InterfaceEntry<Self> kInterfaces[] = {
      {IID_IUnknown, as<Self, IFileTextWritableInternal>},
      {__uuidof(IFileInternal), as<Self, IFileTextWritableInternal>},
      {__uuidof(IFileTextReadableInternal), as<Self, IFileTextWritableInternal>},
      {__uuidof(IFileTextWritableInternal), as<Self, IFileTextWritableInternal>},
      {IID_IDispatch, as<Self, Automation>},
      {IID_IFile, as<Self, Automation>},
      {__uuidof(Readable), as<Self, Automation>},
      {__uuidof(Automation), as<Self, Automation>},
      {IID_ISupportErrorInfo, as<Self, ISupportErrorInfo>},
      {IID_IClassInformation, as<Self, IClassInformation>},
  };

  TextFileWritable(Module* module, FileHandle file, std::wstring path, ByteOrder order)
      : TextWriting<Unit, IFileTextWritableInternal, Automation>(module, std::move(file), std::move(path), order) {}
};

using CFileTextReadable = TextFileReadable<char, IFileTextReadable>;
using CFileTextUnicodeReadable = TextFileReadable<wchar_t, IFileTextUnicodeReadable>;
using CFileTextWritable = TextFileWritable<char, IFileTextReadable, IFileTextWritable>;
using CFileTextUnicodeWritable = TextFileWritable<wchar_t, IFileTextUnicodeReadable, IFileTextUnicodeWritable>;

}  // namespace kz
