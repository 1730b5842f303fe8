/*
 * Adds writing to the reading methods of BinaryReading, on the same handle and therefore the same
 * file position. A read after a write continues behind the written bytes unless the caller moves
 * the position. The typed writes all pass through write_value.
 */
#pragma once
// A binary file opened for reading and writing.
#include "storage/files/binary_reading.h"
#include "storage/files/file_internal_interfaces.h"

namespace kz {

class CFileBinaryWritable : public BinaryReading<IFileBinaryWritableInternal, IFileBinaryWritable> {
 public:
  using Self = CFileBinaryWritable;
  static constexpr ModuleSlot kSlot = ModuleSlot::None;
  // The object also answers the readable interfaces, since the writable ones extend them, so code
  // that only reads can take a writable file.
  static constexpr InterfaceEntry<Self> kInterfaces[] = {
      {IID_IUnknown, as<Self, IFileBinaryWritableInternal>},
      {__uuidof(IFileInternal), as<Self, IFileBinaryWritableInternal>},
      {__uuidof(IFileBinaryReadableInternal), as<Self, IFileBinaryWritableInternal>},
      {__uuidof(IFileBinaryWritableInternal), as<Self, IFileBinaryWritableInternal>},
      {IID_IDispatch, as<Self, IFileBinaryWritable>},
      {IID_IFile, as<Self, IFileBinaryWritable>},
      {IID_IFileBinaryReadable, as<Self, IFileBinaryWritable>},
      {IID_IFileBinaryWritable, as<Self, IFileBinaryWritable>},
      {IID_ISupportErrorInfo, as<Self, ISupportErrorInfo>},
      {IID_IClassInformation, as<Self, IClassInformation>},
  };

  CFileBinaryWritable(Module* module, FileHandle file, std::wstring path)
      : BinaryReading(module, std::move(file), std::move(path)) {}

  // Each method fixes the width in the file by its parameter type: 1 byte here, 2 for Integer, 4
  // for Long and Single, 8 for Double and Currency.
  STDMETHODIMP WriteAsByte(BYTE value) override { return write_value(value); }
  STDMETHODIMP WriteAsInteger(short value) override { return write_value(value); }
  STDMETHODIMP WriteAsLong(LONG value) override { return write_value(value); }
  STDMETHODIMP WriteAsSingle(float value) override { return write_value(value); }
  STDMETHODIMP WriteAsDouble(double value) override { return write_value(value); }
  STDMETHODIMP WriteAsCurrency(CURRENCY value) override { return write_value(value); }
  // data is the address of the caller's buffer.
  STDMETHODIMP WriteBuffer(LONG data, LONG bytesToWrite) override;

 private:
  template <class Value>
  HRESULT write_value(const Value& value) {
    // Writes the value's memory as it stands, the counterpart of read_value: the Long 258 becomes
    // the bytes 02 01 00 00.
    return file().write_all(&value, sizeof(Value)) ? S_OK : E_FAIL;
  }
};

}  // namespace kz
