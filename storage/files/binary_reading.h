/*
 * Supplies the reading half shared by the binary file classes, on top of the file handle that
 * FileObject holds. Typed reads go through read_value, which takes a whole value or fails, while
 * ReadBuffer accepts a short read and reports its count. PeekChar reads one byte and steps back
 * over it.
 */
#pragma once
// Little-endian values read from a binary file, in the host's own layout.
#include <string>
#include <utility>

#include "storage/files/file_object.h"

namespace kz {

template <class Internal, class Automation>
class BinaryReading : public FileObject<Internal, Automation> {
 public:
  // A byte comes back as 0 to 255, so 0xFF gives 255 and stays distinct from the end mark -1.
  STDMETHODIMP PeekChar(short* result) override {
    if (!result) return E_POINTER;
    *result = -1;
    BYTE next = 0;
    DWORD got = 0;
    if (!this->file().read_some(&next, 1, &got)) return E_FAIL;
    if (got == 0) return S_OK;  // the end of the file
    *result = next;
    // The read moved the position by one; stepping back lets the next read return the same byte.
    return this->file().seek(-1, FILE_CURRENT) ? S_OK : E_FAIL;
  }
  STDMETHODIMP ReadAsByte(BYTE* result) override { return read_value(result); }
  STDMETHODIMP ReadAsInteger(short* result) override { return read_value(result); }
  STDMETHODIMP ReadAsLong(LONG* result) override { return read_value(result); }
  STDMETHODIMP ReadAsSingle(float* result) override { return read_value(result); }
  STDMETHODIMP ReadAsDouble(double* result) override { return read_value(result); }
  STDMETHODIMP ReadAsCurrency(CURRENCY* result) override { return read_value(result); }

  // data is the address of the caller's buffer; bytesToRead comes back as the count read.
  STDMETHODIMP ReadBuffer(LONG data, LONG* bytesToRead) override {
    if (!bytesToRead) return E_POINTER;
    if (*bytesToRead < 0) return E_INVALIDARG;
    if (*bytesToRead == 0) return S_FALSE;
    if (!data) return E_POINTER;
    DWORD got = 0;
    // With 10 bytes asked for and 4 left, this gives S_OK and a count of 4; the next call gives
    // S_FALSE and 0.
    bool ok = this->file().read_some(reinterpret_cast<void*>(static_cast<INT_PTR>(data)),
                                     static_cast<DWORD>(*bytesToRead), &got);
    *bytesToRead = static_cast<LONG>(got);
    if (!ok) return E_FAIL;
    return got ? S_OK : S_FALSE;
  }

 protected:
  BinaryReading(Module* module, FileHandle file, std::wstring path)
      : FileObject<Internal, Automation>(module, std::move(file), std::move(path)) {}

 private:
  template <class Value>
  HRESULT read_value(Value* result) {
    if (!result) return E_POINTER;
    *result = Value();
    // A short read puts the position back: with 2 bytes left ReadAsLong fails, and ReadAsInteger
    // can still read them.
    return this->file().read_exact(result, sizeof(Value)) ? S_OK : E_FAIL;
  }
};

}  // namespace kz
