/*
 * Puts real limits on folders through the kernel, so that a test sees a save fail for want of
 * space or of write permission. Each constructor leaves a working limit or a reason text, and
 * notes which mounts it made so that the destructor undoes those alone. Mounting needs the
 * administrator's rights.
 */
#include "tests/storage/pdb/mounted_folder.h"

#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <random>

namespace kz::pdb::testing {

namespace {

std::string fresh_folder(const char* prefix) {
  std::random_device seed;
  auto folder = std::filesystem::temp_directory_path() / (prefix + std::to_string(seed()));
  std::filesystem::create_directories(folder);
  return folder.string();
}

// Reads errno, so it must run straight after the failed call, before another library call can
// change it.
std::string failure(const char* what) { return std::string(what) + ": " + std::strerror(errno); }

}  // namespace

SmallDisk::SmallDisk(int kilobytes) {
  std::string folder = fresh_folder("kz_pdb_disk_");
  std::string options = "size=" + std::to_string(kilobytes) + "k";
  if (::mount("tmpfs", folder.c_str(), "tmpfs", 0, options.c_str()) != 0) {
    why_ = failure("cannot mount a small disk (tests run as root in CI)");
    std::filesystem::remove(folder);
    return;
  }
  // Set only once the mount holds: an empty folder_ tells the destructor there is nothing to
  // unmount.
  folder_ = folder;
}

SmallDisk::~SmallDisk() {
  if (folder_.empty()) return;
  ::umount2(folder_.c_str(), MNT_DETACH);
  std::filesystem::remove(folder_);
}

// Permission bits stop anyone but the administrator; for the administrator the
// folder's mount is made read-only, with the database mounted over itself first
// so that it alone stays writable.
ReadOnlyFolder::ReadOnlyFolder(const std::string& folder, const std::string& database)
    : folder_(folder), database_(database) {
  if (::geteuid() != 0) {
    if (::chmod(folder.c_str(), 0555) != 0) why_ = failure("cannot make the folder read-only");
    return;
  }
  if (::mount(database.c_str(), database.c_str(), nullptr, MS_BIND, nullptr) != 0) {
    why_ = failure("cannot keep the database writable");
    return;
  }
  // Noted before the next mount, so that after a failed remount the destructor still undoes the
  // bind mount.
  bound_ = true;
  if (::mount(nullptr, folder.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) != 0) {
    why_ = failure("cannot make the folder read-only (it must be a mount of its own, a SmallDisk)");
    return;
  }
  remounted_ = true;
}

ReadOnlyFolder::~ReadOnlyFolder() {
  if (::geteuid() != 0) {
    ::chmod(folder_.c_str(), 0755);
    return;
  }
  if (remounted_) ::mount(nullptr, folder_.c_str(), nullptr, MS_REMOUNT | MS_BIND, nullptr);
  if (bound_) ::umount2(database_.c_str(), MNT_DETACH);
}

}  // namespace kz::pdb::testing
