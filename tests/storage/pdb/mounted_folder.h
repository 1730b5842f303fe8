#pragma once
// Folders with the limits of real disks, for saves that must fail cleanly:
// a small disk that fills, and a folder that may not be written although the
// database in it may. Both need mounts when the tests run as the system's
// administrator (whom permission bits do not stop); where mounting is
// impossible the test says so and skips.
#include <string>

namespace kz::pdb::testing {

// A file system of `kilobytes` mounted at a fresh folder, gone with the object.
class SmallDisk {
 public:
  explicit SmallDisk(int kilobytes);
  ~SmallDisk();
  SmallDisk(const SmallDisk&) = delete;
  SmallDisk& operator=(const SmallDisk&) = delete;
  // Empty when the disk could not be mounted: why() says why.
  const std::string& folder() const { return folder_; }
  const std::string& why() const { return why_; }

 private:
  std::string folder_;
  std::string why_;
};

// Makes `folder` one in which no file can be made, renamed or removed, while
// `database` (a file in it) stays writable in place. Undone with the object.
class ReadOnlyFolder {
 public:
  ReadOnlyFolder(const std::string& folder, const std::string& database);
  ~ReadOnlyFolder();
  ReadOnlyFolder(const ReadOnlyFolder&) = delete;
  ReadOnlyFolder& operator=(const ReadOnlyFolder&) = delete;
  bool ready() const { return why_.empty(); }
  const std::string& why() const { return why_; }

 private:
  std::string folder_;
  std::string database_;
  bool remounted_ = false;
  bool bound_ = false;
  std::string why_;
};

}  // namespace kz::pdb::testing
