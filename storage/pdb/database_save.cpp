#include "storage/pdb/database_save.h"

#include <cstring>
#include <new>
#include <vector>

#include "storage/pdb/pdb_constants.h"

namespace kz::pdb {

namespace {

int32_t error_of(FileFailure failure) {
  switch (failure) {
    case FileFailure::Denied: return KZ_PDB_ERR_DATABASE_NOT_OPEN_FOR_WRITING;
    case FileFailure::Full: return KZ_PDB_ERR_MEM;  // a handheld's storage is its memory
    case FileFailure::Busy: return KZ_PDB_ERR_OPENED_BY_ANOTHER_TASK;
    case FileFailure::Other: break;
  }
  return KZ_PDB_ERR_UNKNOWN;
}

// Gathers the image's small pieces (the list, edited records) into writes of a
// useful size, and writes large ones (runs of unchanged records) as they lie.
class BufferedImage : public ImageSink {
 public:
  explicit BufferedImage(FileStream& out) : out_(out) { buffer_.reserve(kBufferSize); }
  bool put(const uint8_t* bytes, size_t size) override {
    if (buffer_.size() + size > kBufferSize && !drain()) return false;
    if (size >= kBufferSize / 2) return out_.write(bytes, size);
    buffer_.insert(buffer_.end(), bytes, bytes + size);
    return true;
  }
  bool drain() {
    bool written = buffer_.empty() || out_.write(buffer_.data(), buffer_.size());
    buffer_.clear();
    return written;
  }

 private:
  static constexpr size_t kBufferSize = 128 * 1024;
  FileStream& out_;
  std::vector<uint8_t> buffer_;
};

bool write_all(FileStream& out, PdbFile& file) {
  BufferedImage image(out);
  return file.write_image(image) && image.drain() && out.flush();
}

}  // namespace

int32_t save_database(FileSystem& disk, std::unique_ptr<FileStream>& database, PdbFile& file) {
  if (!database) return KZ_PDB_ERR_CAN_NOT_OPEN;  // an earlier save could not take the file again
  if (!file.fits_the_format()) return KZ_PDB_ERR_MEM;
  std::unique_ptr<FileStream> replacement;
  try {
    replacement = disk.create_replacement(*database);
    if (!replacement) return error_of(disk.last_failure());
    if (!write_all(*replacement, file)) {
      int32_t error = error_of(disk.last_failure());
      disk.discard(std::move(replacement));
      return error;
    }
    // Allocates nothing once the replacement is in place.
    if (!disk.replace(database, std::move(replacement))) return error_of(disk.last_failure());
  } catch (const std::bad_alloc&) {
    if (replacement) disk.discard(std::move(replacement));
    return KZ_PDB_ERR_MEM;
  }
  return KZ_PDB_ERR_NONE;
}

}  // namespace kz::pdb
