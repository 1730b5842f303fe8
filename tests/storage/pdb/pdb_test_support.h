#pragma once
// Scratch folders, file bytes and a file system that fails on demand.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "storage/pdb/file_system.h"
#include "storage/pdb/pdb_engine.h"

namespace kz::pdb::testing {

// A fresh folder removed again when the object dies.
class ScratchFolder {
 public:
  ScratchFolder();
  ~ScratchFolder();
  std::string path(const std::string& name) const { return (folder_ / name).string(); }
  const std::filesystem::path& folder() const { return folder_; }

 private:
  std::filesystem::path folder_;
};

std::vector<uint8_t> read_bytes(const std::string& path);
void write_bytes(const std::string& path, const std::vector<uint8_t>& bytes);
// The shared folder of real files made by other software, empty when absent.
std::filesystem::path shared_testdata(const std::string& sub_folder);

// Passes everything to the disk, but fails the Nth step of changing it when
// asked to: steps are every write, flush and truncation of a stream, and making,
// putting in place and discarding a replacement, counted from 1 over all of them.
// A failing write is torn: half its bytes land. With `dies` set the failure is
// the process dying: no later step reaches the disk.
class FaultInjectingFileSystem : public FileSystem {
 public:
  std::unique_ptr<FileStream> open(const std::string& path, FileAccess access) override;
  std::unique_ptr<FileStream> create_replacement(FileStream& database) override;
  bool replace(std::unique_ptr<FileStream>& database, std::unique_ptr<FileStream> replacement) override;
  void discard(std::unique_ptr<FileStream> replacement) override;
  bool remove(const std::string& path) override { return step() && disk_.remove(path); }
  FileFailure last_failure() override { return injected_ ? failure : disk_.last_failure(); }

  // True when this step may go ahead; counts it.
  bool step();
  void reset(int failing_step, bool dies) {
    steps = 0;
    fail_step = failing_step;
    dies_ = dies;
    injected_ = false;
  }

  int fail_step = 0;  // 0: never
  int steps = 0;
  FileFailure failure = FileFailure::Full;  // what an injected failure reports

 private:
  FileSystem& disk_ = FileSystem::current();
  bool dies_ = false;
  bool injected_ = false;
};

}  // namespace kz::pdb::testing

namespace kz::pdb::testing {

constexpr uint32_t kTestType = four_char_code("DATA");
constexpr uint32_t kTestCreator = four_char_code("KzTs");

struct RawRecord {
  uint8_t attributes;
  uint32_t unique_id;
  std::vector<uint8_t> data;
};

// A database image laid out as the format says, for tests that need files this
// engine would not write.
std::vector<uint8_t> raw_pdb(const std::string& name, uint32_t type, const std::vector<uint8_t>& app_info,
                             const std::vector<RawRecord>& records);

inline FieldValue long_value(int32_t value) { return FieldValue::of_integer(ValueType::Long, value); }
inline FieldValue integer_value(int16_t value) { return FieldValue::of_integer(ValueType::Integer, value); }
inline FieldValue text_value(const std::string& value) { return FieldValue::of_text(value); }
inline FieldValue wanted(ValueType type) { return FieldValue{type, 0, 0, {}}; }

}  // namespace kz::pdb::testing
