#pragma once
// One Win32 file handle, closed with its owner, and the calls the file classes make on it.
#include <windows.h>

#include <string>

namespace kz {

enum class FileAccess { ReadOnly, ReadWrite };
enum class FileDisposition { MustExist, CreateOrTruncate };

class FileHandle {
 public:
  FileHandle() = default;
  FileHandle(FileHandle&& other) noexcept : handle_(other.release()) {}
  FileHandle& operator=(FileHandle&& other) noexcept;
  FileHandle(const FileHandle&) = delete;
  FileHandle& operator=(const FileHandle&) = delete;
  ~FileHandle();

  // Read-only opens share reading; writable opens share nothing.
  static FileHandle open(const std::wstring& path, FileAccess access, FileDisposition disposition);

  bool is_open() const { return handle_ != INVALID_HANDLE_VALUE; }
  HANDLE get() const { return handle_; }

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
  HANDLE release();
  HANDLE handle_ = INVALID_HANDLE_VALUE;
};

}  // namespace kz
