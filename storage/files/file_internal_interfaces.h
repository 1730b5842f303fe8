#pragma once
// The internal interfaces of the file classes: the operations of their automation
// interfaces, with HostString texts and 8-bit flags. Where a signature is the same in
// both, one member of the class answers both interfaces.
#include <windows.h>
#include <oleauto.h>

#include "kzcore.h"

namespace kz {

// The four attributes and the modification date of a file or directory.
struct IPathPropertiesInternal : IUnknown {
  // DATE is the automation date, a double that counts days and keeps the time of day in its
  // fraction: .25 is six in the morning.
  virtual HRESULT STDMETHODCALLTYPE get_Modified(DATE* result) = 0;
  // The flags here are a BYTE, where the automation side has the 16-bit VARIANT_BOOL; that
  // difference is why these need separate overloads.
  virtual HRESULT STDMETHODCALLTYPE get_Archive(BYTE* result) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_Archive(BYTE value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_ReadOnly(BYTE* result) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_ReadOnly(BYTE value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_System(BYTE* result) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_System(BYTE value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_Hidden(BYTE* result) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_Hidden(BYTE value) = 0;
};

struct IFileInternal : IPathPropertiesInternal {
  // With 3 slots from IUnknown and 9 from the path properties, this is slot 12 counted from zero.
  // Sizes and positions are signed 32-bit values, so 2,147,483,647 is the largest that can be
  // expressed.
  virtual HRESULT STDMETHODCALLTYPE get_Size(LONG* result) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_Position(LONG* result) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_Position(LONG position) = 0;
  virtual HRESULT STDMETHODCALLTYPE Seek(LONG offset, KZFileSeekOriginConstants seekOrigin) = 0;
  virtual HRESULT STDMETHODCALLTYPE SetSize(LONG newSize) = 0;
};

struct IFileBinaryReadableInternal : IFileInternal {
  // Follows the 5 methods of IFileInternal, in slot 17. The result is a short so that -1 can stand
  // beside the byte values 0 to 255.
  virtual HRESULT STDMETHODCALLTYPE PeekChar(short* result) = 0;
  virtual HRESULT STDMETHODCALLTYPE ReadAsByte(BYTE* result) = 0;
  virtual HRESULT STDMETHODCALLTYPE ReadAsInteger(short* result) = 0;
  virtual HRESULT STDMETHODCALLTYPE ReadAsLong(LONG* result) = 0;
  virtual HRESULT STDMETHODCALLTYPE ReadAsSingle(float* result) = 0;
  virtual HRESULT STDMETHODCALLTYPE ReadAsDouble(double* result) = 0;
  // CURRENCY is a 64-bit integer scaled by 10,000, so 1.5 is stored as 15000 in 8 bytes.
  virtual HRESULT STDMETHODCALLTYPE ReadAsCurrency(CURRENCY* result) = 0;
  // bytesToRead goes in as the wanted count and comes back as the count read, so it must be set
  // again before each call.
  virtual HRESULT STDMETHODCALLTYPE ReadBuffer(LONG data, LONG* bytesToRead) = 0;
};

struct IFileBinaryWritableInternal : IFileBinaryReadableInternal {
  // The writing methods start behind the 8 reading ones, so a pointer to this interface also works
  // as a readable one.
  virtual HRESULT STDMETHODCALLTYPE WriteAsByte(BYTE value) = 0;
  virtual HRESULT STDMETHODCALLTYPE WriteAsInteger(short value) = 0;
  virtual HRESULT STDMETHODCALLTYPE WriteAsLong(LONG value) = 0;
  virtual HRESULT STDMETHODCALLTYPE WriteAsSingle(float value) = 0;
  virtual HRESULT STDMETHODCALLTYPE WriteAsDouble(double value) = 0;
  virtual HRESULT STDMETHODCALLTYPE WriteAsCurrency(CURRENCY value) = 0;
  virtual HRESULT STDMETHODCALLTYPE WriteBuffer(LONG data, LONG bytesToWrite) = 0;
};

// Shared by the 8-bit and the UTF-16 text classes, which offer the same operations.
struct IFileTextReadableInternal : IFileInternal {
  // A LONG holds all UTF-16 code units, 0 to 65535, and still leaves negative values free, which a
  // short could not.
  virtual HRESULT STDMETHODCALLTYPE Peek(LONG* result) = 0;
  virtual HRESULT STDMETHODCALLTYPE Read(LONG characters, HostString** result) = 0;
  virtual HRESULT STDMETHODCALLTYPE ReadLine(HostString** result) = 0;
  virtual HRESULT STDMETHODCALLTYPE ReadToEnd(HostString** result) = 0;
};

struct IFileTextWritableInternal : IFileTextReadableInternal {
  // Takes slot 21, after the 4 reading methods; an insertion among those would move it.
  virtual HRESULT STDMETHODCALLTYPE Write(HostString* textString) = 0;
  virtual HRESULT STDMETHODCALLTYPE WriteLine(HostString* textString) = 0;
};

struct IMemoryMappedFileInternal : IUnknown {
  virtual HRESULT STDMETHODCALLTYPE get_ptr(LONG* result) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_Size(LONG* result) = 0;
  // The view for the module's own readers, as a pointer (null and 0 for an empty file).
  virtual HRESULT STDMETHODCALLTYPE GetView(const void** data, LONG* size) = 0;
};

struct IDirectoryInternal : IPathPropertiesInternal {
  virtual HRESULT STDMETHODCALLTYPE CreateSubdirectory(HostString* name, IDirectory** result) = 0;
  // Gives the cookie that the Next, Reset and End methods for directories expect; the file methods
  // below refuse it.
  virtual HRESULT STDMETHODCALLTYPE EnumFirstDirectory(LONG* cookie) = 0;
  virtual HRESULT STDMETHODCALLTYPE EnumNextDirectory(LONG cookie, HostString** name) = 0;
  virtual HRESULT STDMETHODCALLTYPE EnumResetDirectory(LONG cookie) = 0;
  // Releases the enumeration; the cookie is invalid afterwards, for Reset as well.
  virtual HRESULT STDMETHODCALLTYPE EnumEndDirectory(LONG cookie) = 0;
  virtual HRESULT STDMETHODCALLTYPE EnumFirstFile(LONG* cookie) = 0;
  virtual HRESULT STDMETHODCALLTYPE EnumNextFile(LONG cookie, HostString** name) = 0;
  virtual HRESULT STDMETHODCALLTYPE EnumResetFile(LONG cookie) = 0;
  virtual HRESULT STDMETHODCALLTYPE EnumEndFile(LONG cookie) = 0;
};

// Opened objects come back as their automation interfaces even here; a caller who wants HostString
// methods asks the object for its internal interface with QueryInterface.
struct IFileManagerInternal : IUnknown {
  virtual HRESULT STDMETHODCALLTYPE OpenDirectory(HostString* directoryPath, BYTE create, IDirectory** result) = 0;
  virtual HRESULT STDMETHODCALLTYPE DeleteDirectory(HostString* directoryPath) = 0;
  virtual HRESULT STDMETHODCALLTYPE CopyDirectory(HostString* source, HostString* destination, BYTE overwrite) = 0;
  virtual HRESULT STDMETHODCALLTYPE MoveDirectory(HostString* source, HostString* destination) = 0;
  virtual HRESULT STDMETHODCALLTYPE OpenReadOnlyAsBinary(HostString* filename, IFileBinaryReadable** result) = 0;
  virtual HRESULT STDMETHODCALLTYPE OpenAsBinary(HostString* filename, KZFileModeConstants fileMode,
                                                 IFileBinaryWritable** result) = 0;
  virtual HRESULT STDMETHODCALLTYPE OpenReadOnlyAsText(HostString* filename, IFileTextReadable** result) = 0;
  virtual HRESULT STDMETHODCALLTYPE OpenAsText(HostString* filename, KZFileModeConstants fileMode,
                                               IFileTextWritable** result) = 0;
  virtual HRESULT STDMETHODCALLTYPE OpenReadOnlyAsTextUnicode(HostString* filename,
                                                              IFileTextUnicodeReadable** result) = 0;
  virtual HRESULT STDMETHODCALLTYPE OpenAsTextUnicode(HostString* filename, KZFileModeConstants fileMode,
                                                      IFileTextUnicodeWritable** result) = 0;
  virtual HRESULT STDMETHODCALLTYPE DeleteFile(HostString* filename) = 0;
  virtual HRESULT STDMETHODCALLTYPE CopyFile(HostString* source, HostString* destination, BYTE overwrite) = 0;
  virtual HRESULT STDMETHODCALLTYPE MoveFile(HostString* source, HostString* destination) = 0;
  virtual HRESULT STDMETHODCALLTYPE OpenMapped(HostString* filename, IMemoryMappedFile** result) = 0;
  // Files have no reset here, unlike volumes: to start over, end the cookie and call this again
  // with the same filters.
  virtual HRESULT STDMETHODCALLTYPE EnumFirstFile(LONG* cookie, HostString* prefixFilter, HostString* suffixFilter) = 0;
  virtual HRESULT STDMETHODCALLTYPE EnumNextFile(LONG cookie, HostString** path) = 0;
  virtual HRESULT STDMETHODCALLTYPE EnumEndFile(LONG cookie) = 0;
  virtual HRESULT STDMETHODCALLTYPE EnumFirstVolume(LONG* cookie) = 0;
  virtual HRESULT STDMETHODCALLTYPE EnumNextVolume(LONG cookie, HostString** volume) = 0;
  virtual HRESULT STDMETHODCALLTYPE EnumResetVolume(LONG cookie) = 0;
  virtual HRESULT STDMETHODCALLTYPE EnumEndVolume(LONG cookie) = 0;
};

}  // namespace kz

// The macro specializes templates of the global namespace, so these lines stand outside kz. A
// changed value would make existing callers' QueryInterface fail.
__CRT_UUID_DECL(kz::IFileInternal, 0x07b4e1f5, 0xb32f, 0x4882, 0xb2, 0x9a, 0xfe, 0xe8, 0x41, 0x25, 0x6c, 0x13)
__CRT_UUID_DECL(kz::IFileBinaryReadableInternal, 0x5e326262, 0xa50a, 0x457b, 0xbc, 0x37, 0xa7, 0x48, 0xed, 0x1a, 0x3d,
                0xc4)
__CRT_UUID_DECL(kz::IFileBinaryWritableInternal, 0xdf82750c, 0xd5d6, 0x425c, 0xb3, 0xa7, 0xb2, 0xe7, 0x72, 0x77, 0x14,
                0x9d)
__CRT_UUID_DECL(kz::IFileTextReadableInternal, 0x2c5bff5f, 0x8ab2, 0x4fa5, 0xb4, 0x32, 0xe0, 0xff, 0x63, 0xeb, 0xa3,
                0xa2)
__CRT_UUID_DECL(kz::IFileTextWritableInternal, 0xd450e208, 0x34e8, 0x4f86, 0x8c, 0xc9, 0x37, 0xc1, 0x96, 0x68, 0xc0,
                0xda)
__CRT_UUID_DECL(kz::IMemoryMappedFileInternal, 0x0b40bcf6, 0x3da2, 0x430d, 0x90, 0x4f, 0x28, 0xce, 0xdc, 0x6f, 0x6d,
                0xa0)
__CRT_UUID_DECL(kz::IDirectoryInternal, 0x3db212e6, 0x99f7, 0x42e1, 0x8e, 0xbb, 0x52, 0xfa, 0xcc, 0xba, 0x6f, 0x69)
__CRT_UUID_DECL(kz::IFileManagerInternal, 0x44a7f624, 0x7359, 0x41cf, 0xb0, 0xeb, 0x95, 0x15, 0xcf, 0xb3, 0x43, 0xdd)
