/*
 * Supports the storage tests with scratch folders, raw byte access to files, a file system that
 * injects failures, and hand-built database images. The fault injector wraps each stream it opens,
 * and the wrappers and the file system share one step counter, so a failure can land at any point
 * in a sequence of changes. Reads, seeks and length queries pass straight through uncounted. The
 * image builder works in memory and touches no file.
 */
#include "tests/storage/pdb/pdb_test_support.h"

#include <atomic>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <random>

namespace kz::pdb::testing {

ScratchFolder::ScratchFolder() {
  static std::atomic<int> counter{0};
  std::random_device seed;
  // The random part separates test processes running side by side; the counter separates folders
  // made within one process.
  folder_ =
      std::filesystem::temp_directory_path() / ("kz_pdb_" + std::to_string(seed()) + "_" + std::to_string(counter++));
  std::filesystem::create_directories(folder_);
}

ScratchFolder::~ScratchFolder() {
  std::error_code ignored;
  // The error_code overload keeps a failed removal from throwing out of the destructor.
  std::filesystem::remove_all(folder_, ignored);
}

std::vector<uint8_t> read_bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void write_bytes(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

std::filesystem::path shared_testdata(const std::string& sub_folder) {
  const char* source = std::getenv("KZ_SOURCE_DIR");
  if (!source) return {};
  std::filesystem::path folder = std::filesystem::path(source) / ".." / "shared" / "testdata" / sub_folder;
  return std::filesystem::is_directory(folder) ? folder : std::filesystem::path();
}

namespace {

class FaultInjectingStream : public FileStream {
 public:
  // Keeps a reference to the owner, so the file system must outlive its streams.
  FaultInjectingStream(std::unique_ptr<FileStream> inner, FaultInjectingFileSystem& owner)
      : inner_(std::move(inner)), owner_(owner) {}
  bool read(void* out, size_t size) override { return inner_->read(out, size); }
  bool write(const void* in, size_t size) override {
    // Worked out before step() advances the counter. When the failure is a death, later writes
    // also fail, but only the one at fail_step is torn: of 9 bytes, 4 are passed on.
    bool failing = owner_.steps + 1 == owner_.fail_step;
    if (owner_.step()) return inner_->write(in, size);
    if (failing) inner_->write(in, size / 2);  // a torn write, as on a full disk or at a crash
    return false;
  }
  bool seek(uint64_t position) override { return inner_->seek(position); }
  std::optional<uint64_t> length() override { return inner_->length(); }
  bool truncate(uint64_t size) override { return owner_.step() && inner_->truncate(size); }
  bool flush() override { return owner_.step() && inner_->flush(); }

  // The disk's own stream, which only the disk's calls understand.
  std::unique_ptr<FileStream>& inner() { return inner_; }

 private:
  std::unique_ptr<FileStream> inner_;
  FaultInjectingFileSystem& owner_;
};

// The cast is unchecked: the stream must be non-null and come from open or create_replacement,
// which wrap whatever they return.
std::unique_ptr<FileStream>& inner_of(std::unique_ptr<FileStream>& stream) {
  return static_cast<FaultInjectingStream&>(*stream).inner();
}

}  // namespace

bool FaultInjectingFileSystem::step() {
  ++steps;
  // With fail_step 3, steps 1, 2 and 4 go ahead when dies_ is false; when it is true, only 1 and 2
  // do.
  bool goes_ahead = fail_step == 0 || (dies_ ? steps < fail_step : steps != fail_step);
  if (!goes_ahead) injected_ = true;
  return goes_ahead;
}

std::unique_ptr<FileStream> FaultInjectingFileSystem::open(const std::string& path, FileAccess access) {
  auto stream = disk_.open(path, access);
  if (!stream) return nullptr;
  return std::make_unique<FaultInjectingStream>(std::move(stream), *this);
}

std::unique_ptr<FileStream> FaultInjectingFileSystem::create_replacement(FileStream& database) {
  if (!step()) return nullptr;
  auto stream = disk_.create_replacement(*static_cast<FaultInjectingStream&>(database).inner());
  if (!stream) return nullptr;
  return std::make_unique<FaultInjectingStream>(std::move(stream), *this);
}

bool FaultInjectingFileSystem::replace(std::unique_ptr<FileStream>& database,
                                       std::unique_ptr<FileStream> replacement) {
  std::unique_ptr<FileStream> inner = std::move(inner_of(replacement));
  if (!step()) {
    // After a simulated death nothing cleans up, so the replacement's stream is just destroyed,
    // without a discard.
    if (!dies_) disk_.discard(std::move(inner));
    return false;
  }
  bool replaced = disk_.replace(inner_of(database), std::move(inner));
  // An emptied inner stream must not stay inside a live wrapper, so the caller's pointer becomes
  // null too.
  if (!inner_of(database)) database.reset();  // the disk holds the file no longer
  return replaced;
}

void FaultInjectingFileSystem::discard(std::unique_ptr<FileStream> replacement) {
  // A null replacement is not counted as a step.
  if (replacement && step()) disk_.discard(std::move(inner_of(replacement)));
}

}  // namespace kz::pdb::testing

#include "storage/big_endian.h"

namespace kz::pdb::testing {

std::vector<uint8_t> raw_pdb(const std::string& name, uint32_t type, const std::vector<uint8_t>& app_info,
                             const std::vector<RawRecord>& records) {
  PdbHeader header;
  header.set_name(name);
  header.type = type;
  header.creator = kTestCreator;
  header.record_count = static_cast<uint16_t>(records.size());
  // Data starts after the header, 8 bytes per record entry and 2 bytes of padding. With two
  // records and 10 bytes of app info, that info sits at kSize + 18 and the first record at kSize +
  // 28.
  size_t offset = PdbHeader::kSize + 8 * records.size() + 2;
  header.app_info_offset = app_info.empty() ? 0 : static_cast<uint32_t>(offset);
  offset += app_info.size();
  std::vector<uint8_t> image(PdbHeader::kSize);
  header.encode(image.data());
  for (const auto& record : records) {
    uint8_t entry[8];
    store_u32(entry, static_cast<uint32_t>(offset));
    entry[4] = record.attributes;
    store_u24(entry + 5, record.unique_id);
    image.insert(image.end(), entry, entry + 8);
    offset += record.data.size();
  }
  // These are the 2 bytes already counted in offset; without them every stored offset would be
  // wrong.
  image.insert(image.end(), 2, 0);
  image.insert(image.end(), app_info.begin(), app_info.end());
  for (const auto& record : records) image.insert(image.end(), record.data.begin(), record.data.end());
  return image;
}

}  // namespace kz::pdb::testing
