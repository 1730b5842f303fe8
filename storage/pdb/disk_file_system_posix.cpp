#ifndef _WIN32
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>

#include "storage/pdb/disk_file_system.h"
#include "storage/pdb/replacement_name.h"

namespace kz::pdb {

namespace {

// Each system call moves at most this much, so sizes fit the calls' own types.
constexpr size_t kMaxPiece = 1u << 30;

FileFailure failure_of(int error) {
  switch (error) {
    case EACCES:
    case EPERM:
    case EROFS: return FileFailure::Denied;
    case ENOSPC:
    case EDQUOT:
    case EFBIG: return FileFailure::Full;
    case EWOULDBLOCK:
    case EBUSY:
    case ETXTBSY: return FileFailure::Busy;
    default: return FileFailure::Other;
  }
}

FileFailure& recorded_failure() {
  static thread_local FileFailure failure = FileFailure::Other;
  return failure;
}

// Notes why the call just made failed, for last_failure().
bool failed() {
  recorded_failure() = failure_of(errno);
  return false;
}

bool failed_with(FileFailure failure) {
  recorded_failure() = failure;
  return false;
}

bool same_file(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

std::string folder_of(const std::string& path) {
  size_t separator = path.find_last_of('/');
  return separator == std::string::npos ? "." : separator == 0 ? "/" : path.substr(0, separator);
}

class DescriptorStream : public FileStream {
 public:
  // `name` leads to the file (through links, until resolved); `status` is what it was when locked.
  DescriptorStream(int descriptor, std::string name, const struct stat& status)
      : descriptor_(descriptor), name_(std::move(name)), status_(status) {}
  ~DescriptorStream() override { ::close(descriptor_); }
  DescriptorStream(const DescriptorStream&) = delete;
  DescriptorStream& operator=(const DescriptorStream&) = delete;

  bool read(void* out, size_t size) override {
    auto* at = static_cast<char*>(out);
    while (size > 0) {
      ssize_t done = ::read(descriptor_, at, std::min(size, kMaxPiece));
      if (done < 0 && errno == EINTR) continue;
      if (done < 0) return failed();
      if (done == 0) return failed_with(FileFailure::Other);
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
      if (done <= 0) return done < 0 ? failed() : failed_with(FileFailure::Full);
      at += done;
      size -= static_cast<size_t>(done);
    }
    return true;
  }
  bool seek(uint64_t position) override {
    if (position > static_cast<uint64_t>(LLONG_MAX)) return failed_with(FileFailure::Other);
    return ::lseek(descriptor_, static_cast<off_t>(position), SEEK_SET) >= 0 || failed();
  }
  std::optional<uint64_t> length() override {
    struct stat status {};
    if (::fstat(descriptor_, &status) != 0) {
      failed();
      return std::nullopt;
    }
    return static_cast<uint64_t>(status.st_size);
  }
  bool truncate(uint64_t size) override {
    if (size > static_cast<uint64_t>(LLONG_MAX)) return failed_with(FileFailure::Other);
    return ::ftruncate(descriptor_, static_cast<off_t>(size)) == 0 || failed();
  }
  bool flush() override { return ::fsync(descriptor_) == 0 || failed(); }

  int descriptor() const { return descriptor_; }
  const std::string& name() const { return name_; }
  // Where the file really is, links followed, as long as the name still leads to it.
  bool resolve() {
    char* real = ::realpath(name_.c_str(), nullptr);
    struct stat named {};
    bool same = real && ::stat(real, &named) == 0 && same_file(named, status_);
    if (same) name_ = real;
    std::free(real);
    return same || failed_with(FileFailure::Busy);
  }
  const struct stat& status() const { return status_; }
  // After taking the place of `old`: its name (swapped, so that nothing is
  // allocated once the move is done), and what this file is now.
  void took_place_of(DescriptorStream& old) {
    std::swap(name_, old.name_);
    ::fstat(descriptor_, &status_);
  }

 private:
  int descriptor_;
  std::string name_;
  struct stat status_;
};

// The lock is the database file's own; but a save replaces the file while it
// holds that lock, so a lock just taken may be on a file that is no longer the
// database. Only a lock on the file that the name leads to now counts.
std::unique_ptr<FileStream> open_database(const std::string& path, FileAccess access) {
  bool writer = access == FileAccess::ReadWrite;
  int descriptor = ::open(path.c_str(), (writer ? O_RDWR : O_RDONLY) | O_CLOEXEC);
  if (descriptor < 0) {
    failed();
    return nullptr;
  }
  struct stat held {}, named {};
  bool usable = ::flock(descriptor, (writer ? LOCK_EX : LOCK_SH) | LOCK_NB) == 0 && ::fstat(descriptor, &held) == 0 &&
                S_ISREG(held.st_mode) && ::stat(path.c_str(), &named) == 0 && same_file(held, named);
  if (!usable) {
    failed_with(FileFailure::Busy);
    ::close(descriptor);
    return nullptr;
  }
  return std::make_unique<DescriptorStream>(descriptor, path, held);
}

// A replacement that a killed save of this very file left: a plain file of
// ours, reached by no link and with no other name, that nobody holds.
int reuse_leftover(const std::string& name) {
  int descriptor = ::open(name.c_str(), O_RDWR | O_NOFOLLOW | O_CLOEXEC);
  if (descriptor < 0) return -1;
  struct stat status {};
  if (::fstat(descriptor, &status) == 0 && S_ISREG(status.st_mode) && status.st_nlink == 1 &&
      status.st_uid == ::geteuid() && ::flock(descriptor, LOCK_EX | LOCK_NB) == 0 && ::ftruncate(descriptor, 0) == 0)
    return descriptor;
  ::close(descriptor);
  return -1;
}

// The database's owner, group and permissions, so that the replacement can take
// its place unnoticed. An owner that this user may not give (only the system's
// administrator can) stays this user's.
bool take_identity_of(int descriptor, const struct stat& database) {
  struct stat own {};
  if (::fstat(descriptor, &own) != 0) return failed();
  if ((own.st_uid != database.st_uid || own.st_gid != database.st_gid) &&
      ::fchown(descriptor, database.st_uid, database.st_gid) != 0)
    (void)::fchown(descriptor, static_cast<uid_t>(-1), database.st_gid);
  // Changing the owner clears the set-id bits, so the bits are set after it.
  if ((own.st_mode & 07777) == (database.st_mode & 07777)) return true;
  return ::fchmod(descriptor, database.st_mode & 07777) == 0 || failed();
}

bool flush_folder(const std::string& folder) {
  int descriptor = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (descriptor < 0) return failed();
  bool flushed = ::fsync(descriptor) == 0 || failed();
  ::close(descriptor);
  return flushed;
}

// Removes the file that `stream` holds, unless its name now leads to another one.
void remove_held(DescriptorStream& stream) {
  struct stat named {}, held {};
  if (::lstat(stream.name().c_str(), &named) == 0 && ::fstat(stream.descriptor(), &held) == 0 &&
      same_file(named, held))
    ::unlink(stream.name().c_str());
}

}  // namespace

std::unique_ptr<FileStream> DiskFileSystem::open(const std::string& path, FileAccess access) {
  if (access != FileAccess::CreateNew) return open_database(path, access);
  int descriptor = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  struct stat status {};
  if (descriptor < 0 || ::flock(descriptor, LOCK_EX | LOCK_NB) != 0 || ::fstat(descriptor, &status) != 0) {
    failed();
    if (descriptor >= 0) ::close(descriptor);
    return nullptr;
  }
  return std::make_unique<DescriptorStream>(descriptor, path, status);
}

std::unique_ptr<FileStream> DiskFileSystem::create_replacement(FileStream& database) {
  auto& held = static_cast<DescriptorStream&>(database);
  if (!held.resolve()) return nullptr;
  std::string folder = folder_of(held.name());
  const struct stat& status = held.status();
  for (int variant = 0; variant < kReplacementNames; ++variant) {
    std::string name = folder + "/" + replacement_name(status.st_ino, variant);
    // Made anew, never through a link planted at the name, with the database's
    // permissions from the start (the user's mask may only narrow them).
    int descriptor =
        ::open(name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, status.st_mode & 0777);
    if (descriptor >= 0 && ::flock(descriptor, LOCK_EX | LOCK_NB) != 0) {
      ::close(descriptor);
      ::unlink(name.c_str());
      descriptor = -1;
    } else if (descriptor < 0 && errno == EEXIST) {
      descriptor = reuse_leftover(name);
    } else if (descriptor < 0) {
      failed();
      return nullptr;
    }
    if (descriptor < 0) continue;
    struct stat own {};
    ::fstat(descriptor, &own);
    auto replacement = std::make_unique<DescriptorStream>(descriptor, name, own);
    if (!take_identity_of(descriptor, status)) {
      discard(std::move(replacement));
      return nullptr;
    }
    return replacement;
  }
  failed_with(FileFailure::Busy);
  return nullptr;
}

bool DiskFileSystem::replace(std::unique_ptr<FileStream>& database, std::unique_ptr<FileStream> replacement) {
  auto& held = static_cast<DescriptorStream&>(*database);
  auto& next = static_cast<DescriptorStream&>(*replacement);
  // Only the file this stream holds is replaced: one that another program put
  // in its place meanwhile stays.
  struct stat named {};
  if (::stat(held.name().c_str(), &named) != 0 || !same_file(named, held.status())) {
    failed_with(FileFailure::Busy);
    discard(std::move(replacement));
    return false;
  }
  std::string folder = folder_of(held.name());
  if (::rename(next.name().c_str(), held.name().c_str()) != 0) {
    failed();
    discard(std::move(replacement));
    return false;
  }
  // The replacement's lock was taken when it was made, so the new database is
  // locked from its first moment in place.
  next.took_place_of(held);
  database = std::move(replacement);
  return flush_folder(folder);
}

void DiskFileSystem::discard(std::unique_ptr<FileStream> replacement) {
  if (replacement) remove_held(static_cast<DescriptorStream&>(*replacement));
}

bool DiskFileSystem::remove(const std::string& path) { return ::unlink(path.c_str()) == 0 || failed(); }

FileFailure DiskFileSystem::last_failure() { return recorded_failure(); }

}  // namespace kz::pdb
#endif
