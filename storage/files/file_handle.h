#pragma once
// One Win32 file handle, closed with its owner, and the calls the file classes make on it.
#include <windows.h>

#include <string>

#include "module/unique.h"

namespace kz {

enum class FileAccess { ReadOnly, ReadWrite };
enum class FileDisposition { MustExist, CreateOrTruncate };

class FileHandle {
 public:
  FileHandle() = default;

  // Read-only opens share reading; writable opens share nothing.
  static FileHandle open(const std::wstring& path, FileAccess access, FileDisposition disposition);

  bool is_open() const { return static_cast<bool>(handle_); }
  HANDLE get() const { return handle_.get(); }

  // Reads up to bytes; false only when the call itself fails.
  bool read_some(void* data, DWORD bytes, DWORD* got) const;
  // All bytes or, on a short read, nothing: the position is restored and false returned.
  bool read_exact(void* data, DWORD bytes) const;
  bool write_all(const void* data, DWORD bytes) const;
  bool seek(LONGLONG offset, DWORD origin, LONGLONG* position = nullptr) const;
  bool position(LONGLONG* result) const { return seek(0, FILE_CURRENT, result); }
  bool size(LONGLONG* result) const;
  bool set_size(LONGLONG size) const;

 private:
  explicit FileHandle(HANDLE handle) : handle_(handle) {}
  UniqueFileHandle handle_;
};

}  // namespace kz
