#ifdef _WIN32
#include <windows.h>
#include <aclapi.h>
#include <winternl.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <vector>

#include "module/unique.h"
#include "storage/pdb/disk_file_system.h"
#include "storage/pdb/replacement_name.h"

namespace kz::pdb {

namespace {

// Each system call moves at most this much, so sizes fit the calls' own types.
constexpr size_t kMaxPiece = 1u << 30;
// How long a save waits for outside readers to let go of the database, and an
// opener for a save of ours to finish putting the new file in place.
constexpr DWORD kReplaceWaitMs = 2000;
constexpr DWORD kLockWaitMs = 10000;

FileFailure failure_of(DWORD error) {
  switch (error) {
    case ERROR_ACCESS_DENIED:
    case ERROR_WRITE_PROTECT:
    case ERROR_NETWORK_ACCESS_DENIED: return FileFailure::Denied;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL: return FileFailure::Full;
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION: return FileFailure::Busy;
    default: return FileFailure::Other;
  }
}

FileFailure& recorded_failure() {
  static thread_local FileFailure failure = FileFailure::Other;
  return failure;
}

// Notes why the call just made failed, for last_failure().
bool failed() {
  recorded_failure() = failure_of(GetLastError());
  return false;
}

bool failed_with(FileFailure failure) {
  recorded_failure() = failure;
  return false;
}

std::wstring wide(const std::string& text) {
  int length = MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring result(static_cast<size_t>(std::max(length, 0)), L'\0');
  if (length > 0) MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), &result[0], length);
  return result;
}

// The full path in the form that has no length limit, so that a database whose
// path is as long as the file manager allows still has room for its replacement.
std::wstring long_form(const std::string& path) {
  std::wstring given = wide(path);
  DWORD length = GetFullPathNameW(given.c_str(), 0, nullptr, nullptr);
  if (length == 0) return given;
  std::wstring full(length, L'\0');
  length = GetFullPathNameW(given.c_str(), length, &full[0], nullptr);
  full.resize(length);
  if (full.compare(0, 4, L"\\\\?\\") == 0) return full;
  if (full.compare(0, 2, L"\\\\") == 0) return L"\\\\?\\UNC\\" + full.substr(2);
  return L"\\\\?\\" + full;
}

// Where the file behind `handle` really is, links followed, in the long form.
std::wstring final_path(HANDLE handle) {
  std::wstring path(MAX_PATH, L'\0');
  DWORD length = GetFinalPathNameByHandleW(handle, &path[0], static_cast<DWORD>(path.size()), FILE_NAME_NORMALIZED);
  if (length >= path.size()) {
    path.resize(length + 1);
    length = GetFinalPathNameByHandleW(handle, &path[0], static_cast<DWORD>(path.size()), FILE_NAME_NORMALIZED);
  }
  if (length == 0 || length >= path.size()) return std::wstring();
  path.resize(length);
  return path;
}

// A look at the file a name leads to that takes no share of it, so that it
// neither waits for nor disturbs whoever holds the file.
UniqueFileHandle look_at(const std::wstring& path) {
  return UniqueFileHandle(CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING, 0,
                                      nullptr));
}

// The file's number on its volume. The replacement lies in the database's own
// folder, so the number alone tells the files there apart; the fuller answer of
// GetFileInformationByHandle, with the volume's serial number, costs a look at the
// volume each time (most of a save under Wine).
bool file_number_of(HANDLE handle, uint64_t& number) {
  IO_STATUS_BLOCK io{};
  FILE_INTERNAL_INFORMATION info{};
  if (NtQueryInformationFile(handle, &io, &info, sizeof info, FileInternalInformation) != 0)
    return failed_with(FileFailure::Other);
  number = static_cast<uint64_t>(info.IndexNumber.QuadPart);
  return true;
}

std::wstring folder_of(const std::wstring& path) { return path.substr(0, path.find_last_of(L'\\')); }

// Share modes lock a database only while a handle to it is open, and the
// platform puts a file in the place of another only when nobody holds that one
// open. So the moment between, when a save of ours has let go of the old file
// and not yet taken the new one, is guarded by a mutex named after the file's
// real path, which every opener of ours takes around opening it.
// The mutex of the database at `real_path`; the same for every process that
// reaches the file, whatever the letter case of the path it was given.
UniqueHandle path_mutex(const std::wstring& real_path) {
  std::wstring folded = real_path;
  CharUpperBuffW(&folded[0], static_cast<DWORD>(folded.size()));
  uint64_t hash = 0xCBF29CE484222325ull;
  for (wchar_t c : folded) hash = (hash ^ static_cast<uint16_t>(c)) * 0x100000001B3ull;
  wchar_t name[64];
  wsprintfW(name, L"Local\\kzcore.pdb.%08lx%08lx", static_cast<unsigned long>(hash >> 32),
            static_cast<unsigned long>(hash));
  return UniqueHandle(CreateMutexW(nullptr, FALSE, name));
}

// Holds a path's mutex for its lifetime.
class PathLock {
 public:
  explicit PathLock(HANDLE mutex) : mutex_(mutex) {
    // A holder that died left the state it guards consistent: the file was put in place or it was not.
    DWORD waited = mutex ? WaitForSingleObject(mutex, kLockWaitMs) : WAIT_FAILED;
    held_ = waited == WAIT_OBJECT_0 || waited == WAIT_ABANDONED;
  }
  ~PathLock() {
    if (held_) ReleaseMutex(mutex_);
  }
  PathLock(const PathLock&) = delete;
  PathLock& operator=(const PathLock&) = delete;
  bool held() const { return held_ || failed_with(FileFailure::Busy); }

 private:
  HANDLE mutex_;
  bool held_ = false;
};

class HandleStream : public FileStream {
 public:
  // `path` is where the file really is, links followed, in the long form; a
  // database's stream keeps its path's mutex for its saves.
  HandleStream(UniqueFileHandle handle, std::wstring path, UniqueHandle mutex = UniqueHandle())
      : handle_(std::move(handle)), path_(std::move(path)), mutex_(std::move(mutex)) {}

  bool read(void* out, size_t size) override {
    auto* at = static_cast<char*>(out);
    while (size > 0) {
      DWORD piece = static_cast<DWORD>(std::min(size, kMaxPiece));
      DWORD done = 0;
      if (!ReadFile(handle_.get(), at, piece, &done, nullptr)) return failed();
      if (done == 0) return failed_with(FileFailure::Other);
      at += done;
      size -= done;
    }
    return true;
  }
  bool write(const void* in, size_t size) override {
    const auto* at = static_cast<const char*>(in);
    while (size > 0) {
      DWORD piece = static_cast<DWORD>(std::min(size, kMaxPiece));
      DWORD done = 0;
      if (!WriteFile(handle_.get(), at, piece, &done, nullptr)) return failed();
      if (done == 0) return failed_with(FileFailure::Full);
      at += done;
      size -= done;
    }
    return true;
  }
  bool seek(uint64_t position) override {
    if (position > static_cast<uint64_t>(LLONG_MAX)) return failed_with(FileFailure::Other);
    LARGE_INTEGER to;
    to.QuadPart = static_cast<LONGLONG>(position);
    return SetFilePointerEx(handle_.get(), to, nullptr, FILE_BEGIN) || failed();
  }
  std::optional<uint64_t> length() override {
    LARGE_INTEGER size;
    if (!GetFileSizeEx(handle_.get(), &size)) {
      failed();
      return std::nullopt;
    }
    return static_cast<uint64_t>(size.QuadPart);
  }
  bool truncate(uint64_t size) override { return seek(size) && (SetEndOfFile(handle_.get()) || failed()); }
  bool flush() override { return FlushFileBuffers(handle_.get()) || failed(); }

  HANDLE handle() const { return handle_.get(); }
  HANDLE mutex() const { return mutex_.get(); }
  const std::wstring& path() const { return path_; }
  void let_go() { handle_.reset(); }
  // False when the file could not be opened: the stream then holds nothing.
  bool take(UniqueFileHandle handle) {
    handle_ = std::move(handle);
    return static_cast<bool>(handle_) || failed();
  }

 private:
  UniqueFileHandle handle_;
  std::wstring path_;
  UniqueHandle mutex_;
};

// Readers share reading; a writer's handle lets others read, but since readers
// themselves refuse to share with a writer, a writer is in fact alone among us.
UniqueFileHandle open_handle(const std::wstring& path, FileAccess access) {
  DWORD wanted = access == FileAccess::ReadWrite ? GENERIC_READ | GENERIC_WRITE : GENERIC_READ;
  return UniqueFileHandle(
      CreateFileW(path.c_str(), wanted, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
}

std::unique_ptr<FileStream> open_database(const std::string& path, FileAccess access) {
  std::wstring real;
  {
    UniqueFileHandle look = look_at(long_form(path));
    if (!look) {
      failed();
      return nullptr;
    }
    real = final_path(look.get());
  }
  if (real.empty()) {
    failed_with(FileFailure::Other);
    return nullptr;
  }
  UniqueHandle mutex = path_mutex(real);
  PathLock lock(mutex.get());
  if (!lock.held()) return nullptr;
  UniqueFileHandle handle = open_handle(real, access);
  if (!handle) {
    failed();
    return nullptr;
  }
  // A link changed since the look leads to a file that the mutex does not guard.
  if (final_path(handle.get()) != real) {
    failed_with(FileFailure::Busy);
    return nullptr;
  }
  return std::make_unique<HandleStream>(std::move(handle), real, std::move(mutex));
}

constexpr DWORD kReplacementAccess = GENERIC_READ | GENERIC_WRITE | DELETE | WRITE_DAC | READ_CONTROL;

// A replacement that a killed save of this very file left: a plain file,
// reached by no link and with no other name.
UniqueFileHandle reuse_leftover(const std::wstring& name) {
  UniqueFileHandle handle(
      CreateFileW(name.c_str(), kReplacementAccess, 0, nullptr, OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
  if (!handle) return handle;
  FILE_BASIC_INFO basic{};
  FILE_STANDARD_INFO standard{};
  // Where links are no reparse points, the handle followed one: its file is elsewhere.
  bool ours = GetFileInformationByHandleEx(handle.get(), FileBasicInfo, &basic, sizeof basic) &&
              GetFileInformationByHandleEx(handle.get(), FileStandardInfo, &standard, sizeof standard) &&
              !(basic.FileAttributes & (FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DIRECTORY)) &&
              !standard.Directory && standard.NumberOfLinks == 1 && final_path(handle.get()) == name &&
              SetEndOfFile(handle.get());
  return ours ? std::move(handle) : UniqueFileHandle();
}

bool same_list(PACL a, PACL b) {
  if (!a || !b) return a == b;
  ACL_SIZE_INFORMATION size_a{}, size_b{};
  return GetAclInformation(a, &size_a, sizeof size_a, AclSizeInformation) &&
         GetAclInformation(b, &size_b, sizeof size_b, AclSizeInformation) &&
         size_a.AclBytesInUse == size_b.AclBytesInUse && std::memcmp(a, b, size_a.AclBytesInUse) == 0;
}

enum class Kept : uint8_t { Yes, NotByThisPlatform, Failed };

// A replacement made in the database's folder inherits the folder's access list
// as the database did; only a list that was cut off from the folder's (made
// private on purpose) is carried over. Lists that the platform derives from
// something else (Unix permission bits under Wine) are never protected, and
// setting one there would widen access, so they are left to the platform. Where
// the platform cannot keep a protected list, the caller makes the replacement
// again without it.
Kept take_access_list(HANDLE database, HANDLE replacement) {
  UniqueLocal wanted_block;
  PACL wanted = nullptr;
  if (GetSecurityInfo(database, SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr, &wanted, nullptr,
                      wanted_block.put()) != ERROR_SUCCESS)
    return Kept::Yes;  // a file system without access lists: nothing to keep
  SECURITY_DESCRIPTOR_CONTROL control = 0;
  DWORD revision = 0;
  if (!GetSecurityDescriptorControl(wanted_block.get(), &control, &revision) || !(control & SE_DACL_PROTECTED))
    return Kept::Yes;
  if (SetSecurityInfo(replacement, SE_FILE_OBJECT, DACL_SECURITY_INFORMATION | PROTECTED_DACL_SECURITY_INFORMATION,
                      nullptr, nullptr, wanted, nullptr) != ERROR_SUCCESS)
    return Kept::NotByThisPlatform;
  UniqueLocal result_block;
  PACL result = nullptr;
  if (GetSecurityInfo(replacement, SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr, &result, nullptr,
                      result_block.put()) != ERROR_SUCCESS)
    return Kept::Failed;
  return same_list(wanted, result) ? Kept::Yes : Kept::NotByThisPlatform;
}

// What the user sees of the file besides its bytes: hidden, system, archive,
// and the time it was made.
bool take_attributes(HANDLE database, HANDLE replacement) {
  constexpr DWORD kKept =
      FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;
  FILE_BASIC_INFO basic{};
  if (!GetFileInformationByHandleEx(database, FileBasicInfo, &basic, sizeof basic)) return failed();
  FILE_BASIC_INFO taken{};
  taken.CreationTime = basic.CreationTime;
  taken.FileAttributes = basic.FileAttributes & kKept;
  if (taken.FileAttributes == 0) taken.FileAttributes = FILE_ATTRIBUTE_NORMAL;
  return SetFileInformationByHandle(replacement, FileBasicInfo, &taken, sizeof taken) || failed();
}

void delete_by_handle(HANDLE handle) {
  FILE_DISPOSITION_INFO disposition{};
  disposition.DeleteFile = TRUE;
  SetFileInformationByHandle(handle, FileDispositionInfo, &disposition, sizeof disposition);
}

// Makes the replacement at the first free name; `with_access_list` false after
// the platform could not keep the database's list.
std::unique_ptr<FileStream> make_replacement(HandleStream& database, bool with_access_list) {
  uint64_t number = 0;
  if (!file_number_of(database.handle(), number)) return nullptr;
  std::wstring folder = folder_of(database.path());
  for (int variant = 0; variant < kReplacementNames; ++variant) {
    std::wstring name = folder + L"\\" + wide(replacement_name(number, variant));
    // Made anew (never through a link planted at the name) and shared with nobody until it is in place.
    UniqueFileHandle handle(
        CreateFileW(name.c_str(), kReplacementAccess, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!handle && GetLastError() == ERROR_FILE_EXISTS) {
      handle = reuse_leftover(name);
    } else if (!handle) {
      failed();
      return nullptr;
    }
    if (!handle) continue;
    Kept kept = with_access_list ? take_access_list(database.handle(), handle.get()) : Kept::Yes;
    if (kept != Kept::Yes || !take_attributes(database.handle(), handle.get())) {
      delete_by_handle(handle.get());
      handle.reset();
      if (kept == Kept::NotByThisPlatform) return make_replacement(database, false);
      if (kept == Kept::Failed) failed_with(FileFailure::Other);
      return nullptr;
    }
    return std::make_unique<HandleStream>(std::move(handle), name);
  }
  failed_with(FileFailure::Busy);
  return nullptr;
}

bool still_the_held_file(HandleStream& database) {
  uint64_t held = 0, named = 0;
  UniqueFileHandle look = look_at(database.path());
  return look && file_number_of(database.handle(), held) && file_number_of(look.get(), named) && held == named;
}

// Readers outside (a desktop tool, a conduit) may hold the database for a
// moment; the platform refuses to replace it meanwhile, so the move is tried
// again for a while. The move itself is written through to the disk.
bool move_into_place(const std::wstring& from, const std::wstring& to) {
  DWORD start = GetTickCount();
  while (!MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    DWORD error = GetLastError();
    bool held_open = error == ERROR_ACCESS_DENIED || error == ERROR_SHARING_VIOLATION;
    if (!held_open || GetTickCount() - start > kReplaceWaitMs) return held_open ? failed_with(FileFailure::Busy) : failed();
    Sleep(1);
  }
  return true;
}

// Where the move's own write-through is not honoured, this puts the folder entry on
// the disk; where folders cannot be flushed, the move's promise has to do.
void flush_folder(const std::wstring& folder) {
  UniqueFileHandle handle(CreateFileW(folder.c_str(), GENERIC_READ | GENERIC_WRITE,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                      FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  if (handle) FlushFileBuffers(handle.get());
}

void delete_replacement(std::unique_ptr<FileStream> replacement) {
  if (!replacement) return;
  auto& stream = static_cast<HandleStream&>(*replacement);
  if (stream.handle() != INVALID_HANDLE_VALUE) delete_by_handle(stream.handle());
}

struct Replacement {
  bool moved = false;
  bool held_again = true;  // the stream holds the file at the name, new or old
};

Replacement put_in_place(HandleStream& held, std::unique_ptr<FileStream> replacement) {
  auto& next = static_cast<HandleStream&>(*replacement);
  PathLock lock(held.mutex());
  if (!lock.held()) {
    delete_replacement(std::move(replacement));
    return {};
  }
  // Only the file this stream holds is replaced: one that another program put
  // in its place meanwhile stays.
  if (!still_the_held_file(held)) {
    failed_with(FileFailure::Busy);
    delete_replacement(std::move(replacement));
    return {};
  }
  std::wstring from = next.path();
  std::wstring folder = folder_of(held.path());
  next.let_go();
  held.let_go();
  Replacement done;
  done.moved = move_into_place(from, held.path());
  FileFailure why = recorded_failure();
  if (done.moved) {
    flush_folder(folder);
  } else {
    DeleteFileW(from.c_str());
  }
  // The database is ours again, new or old, before the mutex lets anyone else try.
  // Another program may have opened it in the moment between and refuse to share it.
  done.held_again = held.take(open_handle(held.path(), FileAccess::ReadWrite));
  if (!done.moved) failed_with(why);
  return done;
}

}  // namespace

std::unique_ptr<FileStream> DiskFileSystem::open(const std::string& path, FileAccess access) {
  if (access != FileAccess::CreateNew) return open_database(path, access);
  std::wstring name = long_form(path);
  UniqueFileHandle handle(
      CreateFileW(name.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!handle) {
    failed();
    return nullptr;
  }
  return std::make_unique<HandleStream>(std::move(handle), name);
}

std::unique_ptr<FileStream> DiskFileSystem::create_replacement(FileStream& database) {
  return make_replacement(static_cast<HandleStream&>(database), true);
}

bool DiskFileSystem::replace(std::unique_ptr<FileStream>& database, std::unique_ptr<FileStream> replacement) {
  Replacement done = put_in_place(static_cast<HandleStream&>(*database), std::move(replacement));
  // A stream without its file would fail every later call as an unknown error; the
  // caller is told instead that the database is no longer held (after the lock,
  // whose mutex the stream owns).
  if (!done.held_again) database.reset();
  return done.moved;
}

void DiskFileSystem::discard(std::unique_ptr<FileStream> replacement) { delete_replacement(std::move(replacement)); }

bool DiskFileSystem::remove(const std::string& path) { return DeleteFileW(long_form(path).c_str()) || failed(); }

FileFailure DiskFileSystem::last_failure() { return recorded_failure(); }

}  // namespace kz::pdb
#endif
