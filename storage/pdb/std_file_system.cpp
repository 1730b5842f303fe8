/*
 * Implements the file interface on C stdio streams and std::filesystem. Opening goes through
 * open_locked, which uses share flags on Windows and flock elsewhere, and then hands the FILE* to
 * a stream object that owns it. Closing that stream also gives up the lock, so the lifetime of the
 * stream decides how long others are kept out. Disk failures come back as null, false or an empty
 * optional.
 */
#include "storage/pdb/std_file_system.h"

#include <climits>
#include <cstdio>
#include <filesystem>
#include <system_error>

#ifdef _WIN32
#include <share.h>
#else
#include <sys/file.h>
#endif

namespace kz::pdb {

namespace {

class StdFileStream : public FileStream {
 public:
  explicit StdFileStream(std::FILE* file) : file_(file) {}
  ~StdFileStream() override { std::fclose(file_); }
  StdFileStream(const StdFileStream&) = delete;
  StdFileStream& operator=(const StdFileStream&) = delete;

  bool read(void* out, size_t size) override { return std::fread(out, 1, size, file_) == size; }
  bool write(const void* in, size_t size) override {
    return std::fwrite(in, 1, size, file_) == size;
  }
  bool seek(uint64_t position) override {
    // fseek takes a long, which has 32 bits on Windows, so a position of 2^31 or more is refused
    // there instead of wrapping to a negative offset.
    return position <= static_cast<uint64_t>(LONG_MAX) &&
           std::fseek(file_, static_cast<long>(position), SEEK_SET) == 0;
  }
  std::optional<uint64_t> length() override {
    long here = std::ftell(file_);
    if (here < 0 || std::fseek(file_, 0, SEEK_END) != 0) return std::nullopt;
    long end = std::ftell(file_);
    // Puts the position back, so asking for the length does not disturb a running sequence of
    // reads or writes.
    if (end < 0 || std::fseek(file_, here, SEEK_SET) != 0) return std::nullopt;
    return static_cast<uint64_t>(end);
  }
  bool flush() override { return std::fflush(file_) == 0; }

 private:
  std::FILE* file_;
};

const char* mode_text(FileAccess access) {
  switch (access) {
    case FileAccess::ReadOnly: return "rb";
    case FileAccess::ReadWrite: return "r+b";
    case FileAccess::Replace: return "wb";
  }
  return "rb";
}

#ifdef _WIN32
// The C library's share flags: readers may share, nobody else may write.
std::FILE* open_locked(const std::string& path, FileAccess access) {
  int share = access == FileAccess::Replace ? _SH_DENYRW : _SH_DENYWR;
  return _fsopen(path.c_str(), mode_text(access), share);
}
#else
// An advisory lock stands in for the share flags: readers share, a writer is alone.
std::FILE* open_locked(const std::string& path, FileAccess access) {
  std::FILE* file = std::fopen(path.c_str(), mode_text(access));
  if (!file) return nullptr;
  int kind = access == FileAccess::ReadOnly ? LOCK_SH : LOCK_EX;
  // LOCK_NB makes a conflicting lock fail at once, so the caller gets null instead of waiting for
  // the other holder.
  if (flock(fileno(file), kind | LOCK_NB) != 0) {
    std::fclose(file);
    return nullptr;
  }
  return file;
}
#endif

}  // namespace

std::unique_ptr<FileStream> StdFileSystem::open(const std::string& path, FileAccess access) {
  std::FILE* file = open_locked(path, access);
  if (!file) return nullptr;
  return std::make_unique<StdFileStream>(file);
}

bool StdFileSystem::exists(const std::string& path) {
  std::error_code error;
  return std::filesystem::exists(std::filesystem::path(path), error);
}

bool StdFileSystem::remove(const std::string& path) {
  std::error_code error;
  // Also false when there was nothing to remove.
  return std::filesystem::remove(std::filesystem::path(path), error);
}

bool StdFileSystem::rename(const std::string& from, const std::string& to) {
  std::error_code error;
  std::filesystem::rename(std::filesystem::path(from), std::filesystem::path(to), error);
  return !error;
}

}  // namespace kz::pdb
