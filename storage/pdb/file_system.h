#pragma once
// The engine's only door to the disk. Tests replace the current file system to
// inject failures or to keep files in memory.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace kz::pdb {

// ReadOnly and ReadWrite open an existing database and lock it until the stream
// is gone: readers share, a writer excludes everyone else of ours. CreateNew
// makes a file that is not there yet, for writing, alone, and fails when it is
// there: the check and the making are one step, so two processes never both make it.
enum class FileAccess : uint8_t { ReadOnly, ReadWrite, CreateNew };

// Why a change to the disk failed, as far as a caller can tell its user.
enum class FileFailure : uint8_t {
  Denied,  // the folder or the file may not be written
  Full,    // no room left on the disk
  Busy,    // another program holds the file, or put another file in its place
  Other,
};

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

// A database is saved by writing its new content to a replacement file beside
// it and putting that file in the database's place in one step, so that any
// reader, ours or not, finds the old database or the new one, whole.
class FileSystem {
 public:
  virtual ~FileSystem() = default;
  virtual std::unique_ptr<FileStream> open(const std::string& path, FileAccess access) = 0;
  // An empty file in the folder where `database` really lives (links followed),
  // already carrying what the user set on the database (permissions, attributes),
  // named after the database file's identity so that the next save of the same
  // file finds one a killed save left behind and uses it again.
  virtual std::unique_ptr<FileStream> create_replacement(FileStream& database) = 0;
  // Puts the written and flushed `replacement` in the place of `database` and
  // flushes the folder entry. `database` then holds the new file, still locked:
  // no other opener of ours saw the moment between. On failure the replacement is
  // gone and `database` still holds the old file. Where the platform makes the
  // save let go of the file for the move, another program may take it in that
  // moment: `database` is then null, holding neither file, whether the new one is
  // in place (true) or the old one stayed (false).
  virtual bool replace(std::unique_ptr<FileStream>& database, std::unique_ptr<FileStream> replacement) = 0;
  // Deletes a replacement that will not be used.
  virtual void discard(std::unique_ptr<FileStream> replacement) = 0;
  virtual bool remove(const std::string& path) = 0;
  // Why the last failing call of this file system or of one of its streams failed.
  virtual FileFailure last_failure() = 0;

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
