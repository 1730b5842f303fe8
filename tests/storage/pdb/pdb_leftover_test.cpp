// Files beside a database that look like what a save leaves, planted or left
// by earlier versions: no open reads, writes, renames or deletes any of them,
// every open gives the database as it is, and a save afterwards touches none
// of them but a replacement that is provably its own.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <random>

#include <sys/stat.h>

#include "storage/pdb/replacement_name.h"
#include "tests/storage/pdb/earlier_journal.h"
#include "tests/storage/pdb/mounted_folder.h"
#include "tests/storage/pdb/pdb_test_support.h"

namespace kz::pdb::testing {
namespace {

namespace fs = std::filesystem;

// Plants one odd file, link or folder at a time beside a small database and checks that opening
// and saving leave the rest of the folder as it was. Each round rebuilds the folder, plants its
// case and takes a snapshot, which is compared again after an open for reading, an open for
// writing and a save. After a save that succeeds, Test.pdb and a replacement the save may take up
// are left out of the comparison, since those are meant to change.
constexpr uint32_t kReadWrite = KZ_PDB_OPEN_MODE_READ_WRITE;

// One record of one byte for each value, with unique ids from 1. There is no app-info block and so
// no schema.
std::vector<uint8_t> database_of(const std::string& name, const std::vector<uint8_t>& values) {
  std::vector<RawRecord> records;
  for (size_t i = 0; i < values.size(); ++i) records.push_back({0, static_cast<uint32_t>(i + 1), {values[i]}});
  return raw_pdb(name, kTestType, {}, records);
}

// Every entry of a folder: what a file holds, where a link points, that a folder is there.
using Snapshot = std::map<std::string, std::string>;

Snapshot snapshot(const fs::path& folder) {
  Snapshot entries;
  for (const auto& entry : fs::directory_iterator(folder)) {
    std::string name = entry.path().filename().string();
    // Asked first, because is_directory and read_bytes follow links, and a link would pass for
    // what it points to.
    if (entry.is_symlink())
      entries[name] = "link to " + fs::read_symlink(entry.path()).string();
    else if (entry.is_directory())
      entries[name] = "folder";
    else {
      std::vector<uint8_t> bytes = read_bytes(entry.path().string());
      entries[name] = std::string(bytes.begin(), bytes.end());
    }
  }
  return entries;
}

class PdbLeftoverTest : public ::testing::Test {
 protected:
  // The database and, in a folder beside it, a file that must survive everything.
  void fresh_folder() {
    folder_ = disk_.folder().empty() ? scratch_.folder() : fs::path(disk_.folder());
    // The cases share one fixture, so each round first removes what the last one planted.
    for (const auto& entry : fs::directory_iterator(folder_)) fs::remove_all(entry.path());
    fs::create_directory(folder_ / "elsewhere");
    write_bytes(path("Test.pdb"), database_of("Test", {1, 2, 3}));
    write_bytes(path("elsewhere/precious"), {'p', 'r', 'e', 'c', 'i', 'o', 'u', 's'});
  }
  std::string path(const std::string& name) const { return (folder_ / name).string(); }
  // Where the next save of Test.pdb makes its replacement.
  std::string replacement() const {
    struct stat status {};
    EXPECT_EQ(stat(path("Test.pdb").c_str(), &status), 0);
    // The name is made from the inode number of Test.pdb, so that file must be written first, and
    // the name changes once a save puts a new file in its place.
    return path(replacement_name(status.st_ino, 0));
  }
  void expect_database(uint32_t mode, const std::vector<uint8_t>& values, const std::string& when) {
    auto cursor = open(path("Test"), 0, 0, mode);
    ASSERT_TRUE(cursor) << when;
    ASSERT_EQ(cursor->record_count(), values.size()) << when;
    for (size_t i = 0; i < values.size(); ++i) {
      ASSERT_TRUE(cursor->goto_index(static_cast<int64_t>(i)));
      EXPECT_EQ(cursor->record_data()->data()[0], values[i]) << when << ", record " << i;
    }
  }

  SmallDisk disk_{2048};  // a folder of its own, for the read-only case
  ScratchFolder scratch_;
  fs::path folder_;
};

TEST_F(PdbLeftoverTest, NoOpenTouchesWhatLiesBesideTheDatabase) {
  struct Case {
    const char* what;
    std::function<void()> plant;
    bool save_takes_it_up = false;  // a plain file of ours at the replacement's name
    bool read_only_folder = false;
  };
  std::mt19937 random(27);
  std::vector<uint8_t> noise(600);
  for (uint8_t& byte : noise) byte = static_cast<uint8_t>(random());
  // The plants run after fresh_folder and not while this table is built, so replacement() finds
  // the current Test.pdb. The planted databases hold other records than 1, 2, 3, so one taken up
  // by an open would show.
  const Case cases[] = {
      {"another database's journal",
       [this]() { write_bytes(path("Test.pdb.kzsave"), earlier_journal(database_of("Other", {9}))); }},
      {"random bytes with a valid trailer",
       [&]() { write_bytes(path("Test.pdb.kzsave"), earlier_journal(noise)); }},
      {"the journal of an older save",
       [this]() { write_bytes(path("Test.pdb.kzsave"), earlier_journal(database_of("Test", {1}))); }},
      {"a link planted as the journal",
       [this]() { fs::create_symlink(path("elsewhere/precious"), path("Test.pdb.kzsave")); }},
      {"a link planted as the replacement",
       [this]() { fs::create_symlink(path("elsewhere/precious"), replacement()); }},
      {"a second name of another file planted as the replacement",
       [this]() { fs::create_hard_link(path("elsewhere/precious"), replacement()); }},
      {"a folder planted as the replacement", [this]() { fs::create_directory(replacement()); }},
      {"a replacement a killed save left",
       [this]() { write_bytes(replacement(), database_of("Test", {4, 4})); }, true},
      {"a complete journal in a folder that may not be written",
       [this]() { write_bytes(path("Test.pdb.kzsave"), earlier_journal(database_of("Test", {7}))); },
       false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fresh_folder();
    c.plant();
    // Kept now, because after the save Test.pdb is a new file and replacement() would give another
    // name.
    std::string replacement_path = replacement();
    const Snapshot planted = snapshot(folder_);
    // Declared outside the if so that the folder stays read-only through the opens, the failed
    // save and the checks after it.
    std::unique_ptr<ReadOnlyFolder> read_only;
    if (c.read_only_folder) {
      read_only = std::make_unique<ReadOnlyFolder>(folder_.string(), path("Test.pdb"));
      if (!read_only->ready()) {
        std::printf("skipped \"%s\": %s\n", c.what, read_only->why().c_str());
        continue;
      }
    }
    expect_database(KZ_PDB_OPEN_MODE_READ, {1, 2, 3}, "open for reading");
    EXPECT_EQ(snapshot(folder_), planted) << "after an open for reading";
    EXPECT_EQ(snapshot(folder_ / "elsewhere"), (Snapshot{{"precious", "precious"}}));
    auto writer = open(path("Test"), 0, 0, kReadWrite);
    ASSERT_TRUE(writer);
    EXPECT_EQ(writer->record_count(), 3u);
    EXPECT_EQ(snapshot(folder_), planted) << "after an open for writing";
    ASSERT_TRUE(writer->goto_index(0));
    ASSERT_TRUE(writer->edit_record());
    // Without a schema, field -1 writes raw bytes at the given offset. A 5 goes over the only byte
    // of record 0, and 1, 2, 3 becomes 5, 2, 3.
    ASSERT_TRUE(writer->write_field(-1, 0, FieldValue::of_integer(ValueType::Byte, 5)));
    ASSERT_TRUE(writer->update_record());
    int32_t error = 0;
    bool saved = close(std::move(writer), &error);
    Snapshot after = snapshot(folder_);
    if (c.read_only_folder) {
      EXPECT_FALSE(saved);
      EXPECT_EQ(error, KZ_PDB_ERR_DATABASE_NOT_OPEN_FOR_WRITING);
      // Here Test.pdb is compared too, since a save that fails must not change it.
      EXPECT_EQ(after, planted);
      expect_database(KZ_PDB_OPEN_MODE_READ, {1, 2, 3}, "after the failed save");
      continue;
    }
    EXPECT_TRUE(saved) << error;
    Snapshot expected = planted;
    expected.erase("Test.pdb");
    after.erase("Test.pdb");
    // Only a plain file left by a killed save may go; a link, second name or folder planted there
    // must still be in place.
    if (c.save_takes_it_up) expected.erase(fs::path(replacement_path).filename().string());
    EXPECT_EQ(after, expected) << "the save leaves all but its own replacement alone";
    // Shows that nothing was written through the planted link or second name, which both lead to
    // this file.
    EXPECT_EQ(snapshot(folder_ / "elsewhere"), (Snapshot{{"precious", "precious"}}));
    expect_database(KZ_PDB_OPEN_MODE_READ, {5, 2, 3}, "after the save");
  }
}

}  // namespace
}  // namespace kz::pdb::testing
