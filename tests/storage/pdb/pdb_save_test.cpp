// Saving as other processes and the file system see it: a waiting writer loses
// nothing, a killed save leaves a whole database, and the file keeps what the
// user set on it.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <random>
#include <thread>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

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

// A database of `records` records whose first field is 0.
void make_counter(const std::string& path, int records) {
  auto cursor = create(path, kTestType, kTestCreator, kReadWrite);
  ASSERT_TRUE(cursor);
  ASSERT_TRUE(cursor->create_table("Counter", "value long, padding string"));
  for (int i = 0; i < records; ++i) {
    ASSERT_TRUE(cursor->create_record_by_schema());
    ASSERT_TRUE(cursor->write_field(1, -1, text_value(std::string(200, 'p'))));
    ASSERT_TRUE(cursor->update_record());
  }
  ASSERT_TRUE(close(std::move(cursor)));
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

TEST(PdbSave, TwoProcessesCountingLoseNoUpdate) {
  ScratchFolder scratch;
  std::string path = scratch.path("Counter");
  make_counter(path, 1);
  constexpr int kRounds = 20;
  auto count = [&]() {
    for (int round = 0; round < kRounds; ++round) {
      auto cursor = open_when_free(path);
      if (!cursor) return 2;
      set_value_at(*cursor, 0, value_at(*cursor, 0) + 1);
      if (!close(std::move(cursor))) return 3;  // a save must not fail because the other waits
    }
    return 0;
  };
  pid_t first = run_child(count);
  pid_t second = run_child(count);
  EXPECT_EQ(exit_status(first), 0);
  EXPECT_EQ(exit_status(second), 0);
  auto cursor = open(path, 0, 0, KZ_PDB_OPEN_MODE_READ);
  ASSERT_TRUE(cursor);
  EXPECT_EQ(value_at(*cursor, 0), 2 * kRounds);
}

// A child saves over and over, each time writing one new value into every
// record; it is killed at random moments. Each time the database must open
// whole, every record holding the same value, and the value never goes back.
TEST(PdbSave, KilledSaveLeavesAWholeDatabase) {
  ScratchFolder scratch;
  std::string path = scratch.path("Counter");
  constexpr int kRecords = 400;
  make_counter(path, kRecords);
  std::mt19937 random(20);
  int32_t last = 0;
  for (int trial = 0; trial < 25; ++trial) {
    SCOPED_TRACE(trial);
    pid_t child = run_child([&]() {
      while (true) {
        auto cursor = open_when_free(path);
        if (!cursor) return 2;
        int32_t next = value_at(*cursor, 0) + 1;
        for (int i = 0; i < kRecords; ++i) set_value_at(*cursor, i, next);
        close(std::move(cursor));
      }
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(20 + random() % 300));
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    auto cursor = open(path, 0, 0, kReadWrite);
    ASSERT_TRUE(cursor);
    ASSERT_EQ(cursor->record_count(), static_cast<uint32_t>(kRecords));
    int32_t value = value_at(*cursor, 0);
    for (int i = 1; i < kRecords; ++i) ASSERT_EQ(value_at(*cursor, i), value) << "record " << i;
    EXPECT_GE(value, last);
    last = value;
  }
  EXPECT_GT(last, 0) << "the child never finished a save: the kills came too early to test anything";
}

// The user's settings on the file and the links to it stay as they were.
TEST(PdbSave, KeepsTheFilesIdentity) {
  struct Case {
    const char* what;
    // Prepares the folder around the database file `real`; answers the name to open.
    std::function<std::string(const ScratchFolder&, const std::string& real)> arrange;
    std::function<void(const ScratchFolder&, const std::string& real)> check;
  };
  const Case cases[] = {
      {"owner-only permissions",
       [](const ScratchFolder&, const std::string& real) {
         chmod(real.c_str(), 0600);
         return real.substr(0, real.size() - 4);
       },
       [](const ScratchFolder&, const std::string& real) {
         struct stat status {};
         ASSERT_EQ(stat(real.c_str(), &status), 0);
         EXPECT_EQ(status.st_mode & 0777, 0600u);
       }},
      {"symbolic link",
       [](const ScratchFolder& scratch, const std::string& real) {
         std::filesystem::create_symlink(real, scratch.path("Test.pdb"));
         return scratch.path("Test");
       },
       [](const ScratchFolder& scratch, const std::string&) {
         EXPECT_TRUE(std::filesystem::is_symlink(scratch.path("Test.pdb")));
       }},
      {"second hard link",
       [](const ScratchFolder& scratch, const std::string& real) {
         std::filesystem::create_hard_link(real, scratch.path("Test.pdb"));
         return scratch.path("Test");
       },
       [](const ScratchFolder& scratch, const std::string& real) {
         EXPECT_EQ(read_bytes(scratch.path("Test.pdb")), read_bytes(real));
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScratchFolder scratch;
    std::filesystem::create_directory(scratch.folder() / "data");
    std::string real = (scratch.folder() / "data" / "Test.pdb").string();
    make_counter((scratch.folder() / "data" / "Test").string(), 1);
    std::string opened = c.arrange(scratch, real);
    auto cursor = open(opened, 0, 0, kReadWrite);
    ASSERT_TRUE(cursor);
    set_value_at(*cursor, 0, 41);
    ASSERT_TRUE(close(std::move(cursor)));
    c.check(scratch, real);
    cursor = open(real.substr(0, real.size() - 4), 0, 0, KZ_PDB_OPEN_MODE_READ);
    ASSERT_TRUE(cursor);
    EXPECT_EQ(value_at(*cursor, 0), 41) << "the database itself has the change";
  }
}

}  // namespace
}  // namespace kz::pdb::testing
