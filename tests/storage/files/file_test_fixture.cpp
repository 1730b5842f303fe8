/*
 * Gives a test an empty folder under the temp path, makes it the current directory, and creates
 * the file manager once an error reporter is published. SetUp builds these in that order and
 * TearDown undoes them in reverse. The free functions carry strings and bytes between a test, the
 * module and the disk.
 */
#include "tests/storage/files/file_test_fixture.h"

#include <cstdio>

namespace filetest {

namespace {

void remove_tree(const std::wstring& directory) {
  WIN32_FIND_DATAW entry;
  HANDLE search = FindFirstFileW((directory + L"*").c_str(), &entry);
  if (search != INVALID_HANDLE_VALUE) {
    do {
      std::wstring name = entry.cFileName;
      if (name == L"." || name == L"..") continue;
      std::wstring path = directory + name;
      // A read-only file cannot be deleted, so its attributes are reset first; the directory check
      // below uses the copy made by the search.
      SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
      if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
        remove_tree(path + L"\\");
      } else {
        DeleteFileW(path.c_str());
      }
    } while (FindNextFileW(search, &entry));
    FindClose(search);
  }
  RemoveDirectoryW(directory.c_str());
}

std::wstring current_directory() {
  WCHAR path[MAX_PATH] = {};
  GetCurrentDirectoryW(MAX_PATH, path);
  return path;
}

}  // namespace

std::wstring take(BSTR text) {
  // The stored length keeps embedded nulls, and a null BSTR gives an empty string.
  std::wstring value = text ? std::wstring(text, SysStringLen(text)) : std::wstring();
  SysFreeString(text);
  return value;
}

std::vector<unsigned char> file_bytes(const std::wstring& path) {
  std::vector<unsigned char> bytes;
  HANDLE file =
      CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return bytes;
  unsigned char chunk[512];
  DWORD got = 0;
  while (ReadFile(file, chunk, sizeof(chunk), &got, nullptr) && got) bytes.insert(bytes.end(), chunk, chunk + got);
  CloseHandle(file);
  return bytes;
}

void write_bytes(const std::wstring& path, const std::vector<unsigned char>& bytes) {
  HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  DWORD written = 0;
  WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
  // Closed before the assertion, which returns on failure and would leave the handle open.
  CloseHandle(file);
  ASSERT_EQ(written, bytes.size());
}

void FileManagerTest::SetUp() {
  kztest::ModuleTest::SetUp();
  WCHAR temp[MAX_PATH] = {};
  GetTempPathW(MAX_PATH, temp);
  static unsigned serial = 0;
  WCHAR name[64] = {};
  // The process id separates parallel runs, the serial separates tests within one.
  swprintf(name, 64, L"kzfiles-%lu-%u\\", GetCurrentProcessId(), ++serial);
  scratch_ = std::wstring(temp) + name;
  ASSERT_TRUE(CreateDirectoryW(scratch_.c_str(), nullptr));
  previous_directory_ = current_directory();
  SetCurrentDirectoryW(scratch_.c_str());
  publication_ = new kzhost::ErrorReporterPublication(&reporter_);
  ASSERT_TRUE(publication_->published());
  ASSERT_HRESULT_SUCCEEDED(host_.create(L"CFileManager", files_.put()));
}

void FileManagerTest::TearDown() {
  files_.reset();
  delete publication_;
  // Windows does not remove a directory that is a process's current one, so the test leaves it
  // first.
  SetCurrentDirectoryW(previous_directory_.c_str());
  remove_tree(scratch_);
}

}  // namespace filetest
