#include "storage/pdb/disk_file_system.h"

#include <algorithm>
#include <climits>

#ifdef _WIN32
#include <windows.h>

#include "module/unique.h"
#else
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#endif

namespace kz::pdb {

namespace {

// Each system call moves at most this much, so sizes fit the calls' own types.
constexpr size_t kMaxPiece = 1u << 30;

#ifdef _WIN32

class HandleStream : public FileStream {
 public:
  explicit HandleStream(HANDLE handle) : handle_(handle) {}

  bool read(void* out, size_t size) override {
    auto* at = static_cast<char*>(out);
    while (size > 0) {
      DWORD piece = static_cast<DWORD>(std::min(size, kMaxPiece));
      DWORD done = 0;
      if (!ReadFile(handle_.get(), at, piece, &done, nullptr) || done == 0) return false;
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
      if (!WriteFile(handle_.get(), at, piece, &done, nullptr) || done == 0) return false;
      at += done;
      size -= done;
    }
    return true;
  }
  bool seek(uint64_t position) override {
    if (position > static_cast<uint64_t>(LLONG_MAX)) return false;
    LARGE_INTEGER to;
    to.QuadPart = static_cast<LONGLONG>(position);
    return SetFilePointerEx(handle_.get(), to, nullptr, FILE_BEGIN) != 0;
  }
  std::optional<uint64_t> length() override {
    LARGE_INTEGER size;
    if (!GetFileSizeEx(handle_.get(), &size)) return std::nullopt;
    return static_cast<uint64_t>(size.QuadPart);
  }
  bool truncate(uint64_t size) override { return seek(size) && SetEndOfFile(handle_.get()) != 0; }
  bool flush() override { return FlushFileBuffers(handle_.get()) != 0; }

 private:
  kz::UniqueFileHandle handle_;
};

// Readers share reading; a writer's handle lets others read, but since readers
// themselves refuse to share with a writer, a writer is in fact alone. Nobody
// may delete or rename an open database.
HANDLE open_handle(const std::string& path, FileAccess access) {
  DWORD wanted = GENERIC_READ;
  DWORD share = FILE_SHARE_READ;
  DWORD disposition = OPEN_EXISTING;
  switch (access) {
    case FileAccess::ReadOnly: break;
    case FileAccess::ReadWrite: wanted |= GENERIC_WRITE; break;
    case FileAccess::Replace:
    // Both replacing modes open alike here; the POSIX side tells them apart by permission bits.
    case FileAccess::ReplacePrivate:
      // Write access only, so read on such a stream fails.
      wanted = GENERIC_WRITE;
      share = 0;
      disposition = CREATE_ALWAYS;
      break;
    case FileAccess::CreateNew:
      wanted = GENERIC_WRITE;
      share = 0;
      // Fails if the file already exists, where CREATE_ALWAYS would empty it.
      disposition = CREATE_NEW;
      break;
  }
  return CreateFileA(path.c_str(), wanted, share, nullptr, disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
}

#else

class DescriptorStream : public FileStream {
 public:
  explicit DescriptorStream(int descriptor) : descriptor_(descriptor) {}
  ~DescriptorStream() override { ::close(descriptor_); }
  // A copy would close the descriptor twice, and the number may belong to another file by then.
  DescriptorStream(const DescriptorStream&) = delete;
  DescriptorStream& operator=(const DescriptorStream&) = delete;

  bool read(void* out, size_t size) override {
    auto* at = static_cast<char*>(out);
    while (size > 0) {
      ssize_t done = ::read(descriptor_, at, std::min(size, kMaxPiece));
      // A signal arrived before any byte was moved, so the same piece is tried again.
      if (done < 0 && errno == EINTR) continue;
      // 0 means the end of the file and a negative value an error; both make the read fail.
      if (done <= 0) return false;
      at += done;
      size -= static_cast<size_t>(done);
    }
    return true;
  }
  bool write(const void* in, size_t size) override {
    const auto* at = static_cast<const char*>(in);
    while (size > 0) {
      ssize_t done = ::write(descriptor_, at, std::min(size, kMaxPiece));
      if (done < 0 && errno == EINTR) continue;
      if (done <= 0) return false;
      at += done;
      size -= static_cast<size_t>(done);
    }
    return true;
  }
  bool seek(uint64_t position) override {
    // The range test keeps the cast to a signed offset from turning negative.
    return position <= static_cast<uint64_t>(LLONG_MAX) &&
           ::lseek(descriptor_, static_cast<off_t>(position), SEEK_SET) >= 0;
  }
  std::optional<uint64_t> length() override {
    struct stat status {};
    if (::fstat(descriptor_, &status) != 0) return std::nullopt;
    return static_cast<uint64_t>(status.st_size);
  }
  bool truncate(uint64_t size) override {
    // Unlike the Windows version, this leaves the file position where it was, so callers should
    // seek before the next read or write.
    return size <= static_cast<uint64_t>(LLONG_MAX) && ::ftruncate(descriptor_, static_cast<off_t>(size)) == 0;
  }
  // Waits until the system has passed the file's data on to the storage device.
  bool flush() override { return ::fsync(descriptor_) == 0; }

 private:
  int descriptor_;
};

// An advisory lock stands in for the share modes: readers share, a writer is alone.
int open_descriptor(const std::string& path, FileAccess access) {
  // Keeps the descriptor, and with it the lock, from passing to a program started by exec.
  int flags = O_CLOEXEC;
  // Used only when the call creates the file, and reduced further by the process's umask.
  mode_t permissions = 0666;
  int lock = LOCK_EX;
  switch (access) {
    case FileAccess::ReadOnly:
      flags |= O_RDONLY;
      lock = LOCK_SH;
      break;
    case FileAccess::ReadWrite: flags |= O_RDWR; break;
    // A newly created file is open to its owner alone; the rest is the same as Replace.
    case FileAccess::ReplacePrivate: permissions = 0600; [[fallthrough]];
    case FileAccess::Replace: flags |= O_WRONLY | O_CREAT | O_TRUNC; break;
    // O_EXCL makes the open fail if the name is already taken.
    case FileAccess::CreateNew: flags |= O_WRONLY | O_CREAT | O_EXCL; break;
  }
  int descriptor = ::open(path.c_str(), flags, permissions);
  if (descriptor < 0) return -1;
  // LOCK_NB gives up at once instead of waiting for the other holder, so a database in use shows
  // up as a failed open. Closing the descriptor releases the lock.
  if (::flock(descriptor, lock | LOCK_NB) != 0) {
    ::close(descriptor);
    return -1;
  }
  return descriptor;
}

#endif

}  // namespace

std::unique_ptr<FileStream> DiskFileSystem::open(const std::string& path, FileAccess access) {
#ifdef _WIN32
  HANDLE handle = open_handle(path, access);
  // CreateFileA signals failure with this value and not with a null handle.
  if (handle == INVALID_HANDLE_VALUE) return nullptr;
  return std::make_unique<HandleStream>(handle);
#else
  int descriptor = open_descriptor(path, access);
  if (descriptor < 0) return nullptr;
  return std::make_unique<DescriptorStream>(descriptor);
#endif
}

// Also true for a directory. On POSIX, stat follows symbolic links, so a link without a target
// counts as absent.
bool DiskFileSystem::exists(const std::string& path) {
#ifdef _WIN32
  return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
#else
  struct stat status {};
  return ::stat(path.c_str(), &status) == 0;
#endif
}

// On Windows this fails while one of the streams above has the file open, since none of them
// shares deletion. On POSIX the name goes at once, and open streams keep working on the file until
// they close.
bool DiskFileSystem::remove(const std::string& path) {
#ifdef _WIN32
  return DeleteFileA(path.c_str()) != 0;
#else
  return ::unlink(path.c_str()) == 0;
#endif
}

}  // namespace kz::pdb
