#pragma once
// The engine's only door to the disk. Tests replace the current file system to
// inject failures or to keep files in memory.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace kz::pdb {

// ReadOnly and ReadWrite open an existing file and lock it until the stream is
// gone: readers share, a writer excludes everyone else. Replace creates or
// empties a file for writing, alone; ReplacePrivate does the same and lets only
// the file's owner read it, where the system knows owners. CreateNew makes a file
// that is not there yet, for writing, alone, and fails when it is there: the check
// and the making are one step, so two processes never both make it.
enum class FileAccess : uint8_t { ReadOnly, ReadWrite, Replace, ReplacePrivate, CreateNew };

class FileStream {
 public:
  virtual ~FileStream() = default;
  virtual bool read(void* out, size_t size) = 0;
  virtual bool write(const void* in, size_t size) = 0;
  virtual bool seek(uint64_t position) = 0;
  virtual std::optional<uint64_t> length() = 0;
  // Cuts (or extends) the file at `size`.
  virtual bool truncate(uint64_t size) = 0;
  // Returns once everything written is on the disk itself, not in a cache.
  virtual bool flush() = 0;
};

class FileSystem {
 public:
  virtual ~FileSystem() = default;
  virtual std::unique_ptr<FileStream> open(const std::string& path, FileAccess access) = 0;
  virtual bool exists(const std::string& path) = 0;
  virtual bool remove(const std::string& path) = 0;

  static FileSystem& current();
};

// Makes `replacement` the current file system for the guard's lifetime.
class ScopedFileSystem {
 public:
  explicit ScopedFileSystem(FileSystem& replacement);
  ~ScopedFileSystem();
  ScopedFileSystem(const ScopedFileSystem&) = delete;
  ScopedFileSystem& operator=(const ScopedFileSystem&) = delete;

 private:
  FileSystem* previous_;
};

}  // namespace kz::pdb
