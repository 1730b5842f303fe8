// Saving as other processes and the file system see it: a program that knows
// nothing of this engine finds the old database or the new one, whole, at every
// moment; a waiting writer loses nothing; a killed save leaves a whole database;
// a save that cannot finish changes nothing; and the file keeps what the user
// set on it.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <random>
#include <thread>

#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "tests/storage/pdb/disk_fill_cases.h"
#include "tests/storage/pdb/mounted_folder.h"
#include "tests/storage/pdb/outside_reading.h"
#include "tests/storage/pdb/pdb_test_support.h"

namespace kz::pdb::testing {
namespace {

constexpr uint32_t kReadWrite = KZ_PDB_OPEN_MODE_READ_WRITE;

// Another writer holds the database only for moments: keep trying for a while.
std::unique_ptr<TableCursor> open_when_free(const std::string& path) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (std::chrono::steady_clock::now() < deadline) {
    if (auto cursor = open(path, 0, 0, kReadWrite)) return cursor;
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  return nullptr;
}

int32_t value_at(TableCursor& cursor, int64_t index) {
  FieldValue value = wanted(ValueType::Long);
  EXPECT_TRUE(cursor.goto_index(index));
  EXPECT_TRUE(cursor.get_field(0, -1, value));
  return static_cast<int32_t>(value.integer);
}

void set_value_at(TableCursor& cursor, int64_t index, int32_t value) {
  cursor.goto_index(index);
  cursor.edit_record();
  cursor.write_field(0, -1, long_value(value));
  cursor.update_record();
}

void set_every_value(TableCursor& cursor, int32_t value) {
  for (uint32_t i = 0; i < cursor.record_count(); ++i) set_value_at(cursor, i, value);
}

void add_counter_records(TableCursor& cursor, int records, size_t padding) {
  for (int i = 0; i < records; ++i) {
    ASSERT_TRUE(cursor.create_record_by_schema());
    ASSERT_TRUE(cursor.write_field(1, -1, text_value(std::string(padding, 'p'))));
    ASSERT_TRUE(cursor.update_record());
  }
}

// A database of `records` records whose first field is 0.
void make_counter(const std::string& path, int records, size_t padding = 200) {
  auto cursor = create(path, kTestType, kTestCreator, kReadWrite);
  ASSERT_TRUE(cursor);
  ASSERT_TRUE(cursor->create_table("Counter", "value long, padding string"));
  add_counter_records(*cursor, records, padding);
  ASSERT_TRUE(close(std::move(cursor)));
}

size_t files_in(const std::filesystem::path& folder) {
  return static_cast<size_t>(
      std::distance(std::filesystem::directory_iterator(folder), std::filesystem::directory_iterator()));
}

// Runs `work` in a child process; its exit status is the result.
pid_t run_child(const std::function<int()>& work) {
  pid_t child = fork();
  if (child == 0) _exit(work());
  return child;
}

int exit_status(pid_t child) {
  int status = 0;
  waitpid(child, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A program of someone else's reading the file over and over while this process
// saves: every read must be a database the file may hold.
class OutsideReader {
 public:
  using Whole = std::function<bool(const std::vector<uint8_t>&)>;
  OutsideReader(const std::string& path, Whole whole) {
    shared_ = static_cast<Shared*>(
        mmap(nullptr, sizeof(Shared), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0));
    new (shared_) Shared{};
    child_ = run_child([this, path, whole]() {
      while (!shared_->stop.load()) {
        std::vector<uint8_t> bytes = read_bytes(path);
        shared_->reads.fetch_add(1);
        if (!whole(bytes)) shared_->torn.fetch_add(1);
      }
      return 0;
    });
  }
  ~OutsideReader() {
    finish();
    munmap(shared_, sizeof(Shared));
  }
  // Stops the reader; the number of reads that were no whole database.
  int finish() {
    if (child_ > 0) {
      shared_->stop.store(true);
      exit_status(child_);
      child_ = 0;
    }
    return shared_->torn.load();
  }
  int reads() const { return shared_->reads.load(); }
  // Waits until the reader has read the file at least once more.
  void wait_for_a_read() {
    int seen = reads();
    while (reads() == seen) std::this_thread::sleep_for(std::chrono::microseconds(100));
  }

 private:
  struct Shared {
    std::atomic<bool> stop{false};
    std::atomic<int> reads{0};
    std::atomic<int> torn{0};
  };
  Shared* shared_ = nullptr;
  pid_t child_ = 0;
};

TEST(PdbSave, ProcessesCountingTogetherLoseNoUpdate) {
  for (int processes : {2, 4}) {
    SCOPED_TRACE(::testing::Message() << processes << " processes");
    ScratchFolder scratch;
    std::string path = scratch.path("Counter");
    make_counter(path, 1);
    constexpr int kRounds = 20;
    auto count = [&]() {
      for (int round = 0; round < kRounds; ++round) {
        auto cursor = open_when_free(path);
        if (!cursor) return 2;
        set_value_at(*cursor, 0, value_at(*cursor, 0) + 1);
        if (!close(std::move(cursor))) return 3;  // a save must not fail because the others wait
      }
      return 0;
    };
    std::vector<pid_t> children;
    for (int i = 0; i < processes; ++i) children.push_back(run_child(count));
    for (pid_t child : children) EXPECT_EQ(exit_status(child), 0);
    auto cursor = open(path, 0, 0, KZ_PDB_OPEN_MODE_READ);
    ASSERT_TRUE(cursor);
    EXPECT_EQ(value_at(*cursor, 0), processes * kRounds);
    EXPECT_EQ(files_in(scratch.folder()), 1u) << "no save left anything behind";
  }
}

// A child saves over and over, each time writing one new value into every
// record; it is killed at random moments. Each time the file on the disk, read
// before anyone opens it again, must be a whole database with every record
// holding the same value, and the value never goes back. What a killed save
// leaves beside the database is used again by the next save, never piled up.
TEST(PdbSave, KilledSaveLeavesAWholeDatabase) {
  ScratchFolder scratch;
  std::string path = scratch.path("Counter");
  constexpr int kRecords = 400;
  make_counter(path, kRecords, 10000);  // 4 MB: a kill often lands in the middle of writing it
  std::mt19937 random(20);
  int32_t last = 0;
  for (int trial = 0; trial < 30; ++trial) {
    SCOPED_TRACE(trial);
    pid_t child = run_child([&]() {
      while (true) {
        auto cursor = open_when_free(path);
        if (!cursor) return 2;
        set_every_value(*cursor, value_at(*cursor, 0) + 1);
        close(std::move(cursor));
      }
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(20 + random() % 300));
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    std::optional<int32_t> outside = outside_counter(read_bytes(path + ".pdb"), kRecords);
    ASSERT_TRUE(outside) << "the file on the disk is torn";
    EXPECT_GE(*outside, last);
    EXPECT_LE(files_in(scratch.folder()), 2u) << "the database and at most one replacement";
    auto cursor = open(path, 0, 0, kReadWrite);
    ASSERT_TRUE(cursor);
    ASSERT_EQ(cursor->record_count(), static_cast<uint32_t>(kRecords));
    EXPECT_EQ(value_at(*cursor, 0), *outside);
    last = *outside;
  }
  EXPECT_GT(last, 0) << "the child never finished a save: the kills came too early to test anything";
}

// Saves of the same database flip every record between two values while a
// reader of its own polls the file: it sees the first image or the second one,
// never anything between, whether it reads the file by its name or through a
// link from another folder (which the saves go through too, and which stays a link).
TEST(PdbSave, AnOutsideReaderSeesOnlyWholeDatabases) {
  struct Case {
    const char* what;
    bool through_link;
  };
  for (const Case& c : {Case{"by its name", false}, Case{"through a symbolic link", true}}) {
    SCOPED_TRACE(c.what);
    ScratchFolder scratch;
    std::filesystem::create_directory(scratch.folder() / "data");
    std::string real = (scratch.folder() / "data" / "Counter").string();
    make_counter(real, 100, 4000);
    std::string name = real;
    if (c.through_link) {
      std::filesystem::create_symlink(real + ".pdb", scratch.path("Counter.pdb"));
      name = scratch.path("Counter");
    }
    std::vector<std::vector<uint8_t>> images;
    for (int32_t value : {1, 2}) {
      auto cursor = open(name, 0, 0, kReadWrite);
      ASSERT_TRUE(cursor);
      set_every_value(*cursor, value);
      ASSERT_TRUE(close(std::move(cursor)));
      images.push_back(read_bytes(real + ".pdb"));
    }
    ASSERT_NE(images[0], images[1]);
    OutsideReader reader(name + ".pdb", [&images](const std::vector<uint8_t>& bytes) {
      return bytes == images[0] || bytes == images[1];
    });
    for (int save = 0; save < 100; ++save) {
      auto cursor = open(name, 0, 0, kReadWrite);
      ASSERT_TRUE(cursor);
      set_every_value(*cursor, 1 + save % 2);
      ASSERT_TRUE(close(std::move(cursor)));
      reader.wait_for_a_read();
    }
    EXPECT_EQ(reader.finish(), 0) << "reads that were no whole database, of " << reader.reads();
    if (c.through_link) EXPECT_TRUE(std::filesystem::is_symlink(scratch.path("Counter.pdb")));
    EXPECT_EQ(files_in(scratch.folder() / "data"), 1u);
  }
}

// A database grows on a small disk while an outside reader polls it: where the
// new content fits beside the old the save succeeds, and where it does not the
// save fails before anything changed, with the reason; the reader never sees a
// torn file and nothing is left behind.
TEST(PdbSave, ADiskThatFillsLeavesAWholeDatabase) {
  for (const DiskFillCase& c : kDiskFillCases) {
    SCOPED_TRACE(c.what);
    SmallDisk disk(kFilledDiskKilobytes);
    if (disk.folder().empty()) GTEST_SKIP() << disk.why();
    std::string path = disk.folder() + "/Counter";
    make_counter(path, kFilledDiskRecords, kFilledDiskPadding);
    std::vector<uint8_t> old_image = read_bytes(path + ".pdb");
    auto cursor = open(path, 0, 0, kReadWrite);
    ASSERT_TRUE(cursor);
    add_counter_records(*cursor, c.added_records, kFilledDiskPadding);
    set_every_value(*cursor, 7);
    size_t new_count = kFilledDiskRecords + c.added_records;
    OutsideReader reader(path + ".pdb", [&](const std::vector<uint8_t>& bytes) {
      return bytes == old_image || outside_counter(bytes, new_count) == 7;
    });
    reader.wait_for_a_read();
    int32_t error = 0;
    bool saved = close(std::move(cursor), &error);
    int torn = reader.finish();
    EXPECT_EQ(saved, c.saved);
    std::vector<uint8_t> after = read_bytes(path + ".pdb");
    EXPECT_EQ(torn, 0) << "reads that were no whole database, of " << reader.reads();
    if (c.saved) {
      EXPECT_EQ(outside_counter(after, new_count), 7);
    } else {
      EXPECT_EQ(error, KZ_PDB_ERR_MEM) << "a full disk";
      EXPECT_EQ(after, old_image);
    }
    EXPECT_EQ(files_in(disk.folder()), 1u);
  }
}

// A folder in which no file may be made: the save says so before it changes
// anything, and the database that may still be written in place is untouched.
TEST(PdbSave, AFolderThatMayNotBeWrittenKeepsTheOldDatabase) {
  SmallDisk disk(1024);
  std::string folder = disk.folder().empty() ? std::string() : disk.folder();
  ScratchFolder scratch;
  if (folder.empty()) folder = scratch.folder().string();
  std::string path = folder + "/Counter";
  make_counter(path, 10);
  std::vector<uint8_t> old_image = read_bytes(path + ".pdb");
  ReadOnlyFolder read_only(folder, path + ".pdb");
  if (!read_only.ready()) GTEST_SKIP() << read_only.why();
  auto cursor = open(path, 0, 0, kReadWrite);
  ASSERT_TRUE(cursor) << "the database itself may be written";
  set_every_value(*cursor, 5);
  int32_t error = 0;
  EXPECT_FALSE(close(std::move(cursor), &error));
  EXPECT_EQ(error, KZ_PDB_ERR_DATABASE_NOT_OPEN_FOR_WRITING);
  EXPECT_EQ(read_bytes(path + ".pdb"), old_image);
  EXPECT_EQ(files_in(folder), 1u);
}

// The user's settings on the file and the links to it stay as they were. A
// second hard link is another name of the old file: it keeps the old database.
TEST(PdbSave, KeepsTheFilesIdentity) {
  struct Case {
    const char* what;
    bool needs_administrator;
    // Prepares the folder around the database file `real`; answers the name to open.
    std::function<std::string(const ScratchFolder&, const std::string& real)> arrange;
    std::function<void(const ScratchFolder&, const std::string& real)> check;
  };
  const Case cases[] = {
      {"owner-only permissions", false,
       [](const ScratchFolder&, const std::string& real) {
         chmod(real.c_str(), 0600);
         return real.substr(0, real.size() - 4);
       },
       [](const ScratchFolder&, const std::string& real) {
         struct stat status {};
         ASSERT_EQ(stat(real.c_str(), &status), 0);
         EXPECT_EQ(status.st_mode & 0777, 0600u);
       }},
      {"owner and group", true,
       [](const ScratchFolder&, const std::string& real) {
         EXPECT_EQ(chown(real.c_str(), 4321, 8765), 0);
         return real.substr(0, real.size() - 4);
       },
       [](const ScratchFolder&, const std::string& real) {
         struct stat status {};
         ASSERT_EQ(stat(real.c_str(), &status), 0);
         EXPECT_EQ(status.st_uid, 4321u);
         EXPECT_EQ(status.st_gid, 8765u);
       }},
      {"symbolic link", false,
       [](const ScratchFolder& scratch, const std::string& real) {
         std::filesystem::create_symlink(real, scratch.path("Counter.pdb"));
         return scratch.path("Counter");
       },
       [](const ScratchFolder& scratch, const std::string& real) {
         EXPECT_TRUE(std::filesystem::is_symlink(scratch.path("Counter.pdb")));
         EXPECT_EQ(std::filesystem::read_symlink(scratch.path("Counter.pdb")), real);
       }},
      {"second hard link", false,
       [](const ScratchFolder& scratch, const std::string& real) {
         std::filesystem::create_hard_link(real, scratch.path("Counter.pdb"));
         return real.substr(0, real.size() - 4);
       },
       [](const ScratchFolder& scratch, const std::string&) {
         EXPECT_EQ(outside_counter(read_bytes(scratch.path("Counter.pdb")), 1), 0) << "the old database, whole";
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.needs_administrator && geteuid() != 0) {
      std::printf("skipped \"%s\": only the administrator may give a file to another owner\n", c.what);
      continue;
    }
    ScratchFolder scratch;
    std::filesystem::create_directory(scratch.folder() / "data");
    std::string real = (scratch.folder() / "data" / "Counter.pdb").string();
    make_counter((scratch.folder() / "data" / "Counter").string(), 1);
    std::string opened = c.arrange(scratch, real);
    auto cursor = open(opened, 0, 0, kReadWrite);
    ASSERT_TRUE(cursor);
    set_value_at(*cursor, 0, 41);
    ASSERT_TRUE(close(std::move(cursor)));
    c.check(scratch, real);
    EXPECT_EQ(outside_counter(read_bytes(real), 1), 41) << "the database itself has the change";
  }
}

}  // namespace
}  // namespace kz::pdb::testing
