#include "storage/files/file_handle.h"

namespace kz {

FileHandle FileHandle::open(const std::wstring& path, FileAccess access, FileDisposition disposition) {
  bool writable = access == FileAccess::ReadWrite;
  DWORD rights = writable ? GENERIC_READ | GENERIC_WRITE : GENERIC_READ;
  DWORD sharing = writable ? 0 : FILE_SHARE_READ;
  DWORD creation = disposition == FileDisposition::CreateOrTruncate ? CREATE_ALWAYS : OPEN_EXISTING;
  HANDLE handle = CreateFileW(path.c_str(), rights, sharing, nullptr, creation, FILE_ATTRIBUTE_NORMAL, nullptr);
  // A failed open is wrapped too; callers must ask is_open() before use.
  return FileHandle(handle);
}

bool FileHandle::read_some(void* data, DWORD bytes, DWORD* got) const {
  *got = 0;
  return ReadFile(handle_.get(), data, bytes, got, nullptr) != FALSE;
}

bool FileHandle::read_exact(void* data, DWORD bytes) const {
  // The start is noted first because a short read moves the position: with 2 of 4 bytes left, it
  // must go back by 2.
  LONGLONG start = 0;
  if (!position(&start)) return false;
  DWORD got = 0;
  if (read_some(data, bytes, &got) && got == bytes) return true;
  seek(start, FILE_BEGIN);
  return false;
}

bool FileHandle::write_all(const void* data, DWORD bytes) const {
  DWORD written = 0;
  return WriteFile(handle_.get(), data, bytes, &written, nullptr) && written == bytes;
}

bool FileHandle::seek(LONGLONG offset, DWORD origin, LONGLONG* position) const {
  LARGE_INTEGER distance;
  distance.QuadPart = offset;
  LARGE_INTEGER moved = {};
  if (!SetFilePointerEx(handle_.get(), distance, &moved, origin)) return false;
  if (position) *position = moved.QuadPart;
  return true;
}

bool FileHandle::size(LONGLONG* result) const {
  LARGE_INTEGER size = {};
  if (!GetFileSizeEx(handle_.get(), &size)) return false;
  *result = size.QuadPart;
  return true;
}

bool FileHandle::set_size(LONGLONG size) const { return seek(size, FILE_BEGIN) && SetEndOfFile(handle_.get()); }

}  // namespace kz
