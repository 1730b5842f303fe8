// Saving as other processes and the file system see it, through the manager as
// a script would use it: a program that knows nothing of the module finds the
// old database or the new one, whole, at every moment (also after a kill, on a
// disk that fills, through a link); processes counting in one database lose
// nothing; a save that cannot finish says why and changes nothing; long paths
// save; the file keeps its attributes.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "tests/storage/pdb/disk_fill_cases.h"
#include "tests/storage/pdb/outside_reading.h"
#include "tests/storage/pdb_manager/host_side.h"
#include "tests/storage/pdb_manager/pdb_manager_fixture.h"

namespace pdbtest {
namespace {

using kz::pdb::testing::DiskFillCase;
using kz::pdb::testing::kDiskFillCases;
using kz::pdb::testing::kFilledDiskKilobytes;
using kz::pdb::testing::kFilledDiskPadding;
using kz::pdb::testing::kFilledDiskRecords;
using kz::pdb::testing::outside_counter;

// What the child processes of these tests do, and on what.
constexpr const WCHAR* kChildRole = L"KZ_PDB_CHILD_ROLE";  // "count" or "read"
constexpr const WCHAR* kChildDatabase = L"KZ_PDB_CHILD_DATABASE";
constexpr const WCHAR* kChildRounds = L"KZ_PDB_CHILD_ROUNDS";    // counting: 0 until killed
constexpr const WCHAR* kChildStop = L"KZ_PDB_CHILD_STOP";        // reading: until this file is there
constexpr const WCHAR* kChildReading = L"KZ_PDB_CHILD_READING";  // reading: made after the first read
constexpr const WCHAR* kChildImages = L"KZ_PDB_CHILD_IMAGES";    // reading: files of the whole images
constexpr const WCHAR* kChildRecords = L"KZ_PDB_CHILD_RECORDS";  // reading: or counters of these many records

std::wstring environment(const WCHAR* name) {
  DWORD length = GetEnvironmentVariableW(name, nullptr, 0);
  if (length == 0) return std::wstring();
  std::wstring value(length, L'\0');
  length = GetEnvironmentVariableW(name, &value[0], length);
  value.resize(length);
  return value;
}

std::vector<std::wstring> split(const std::wstring& list) {
  std::vector<std::wstring> parts;
  for (size_t start = 0; start < list.size();) {
    size_t end = list.find(L';', start);
    if (end == std::wstring::npos) end = list.size();
    parts.push_back(list.substr(start, end - start));
    start = end + 1;
  }
  return parts;
}

// The file's bytes as another program reads them: sharing the file as programs
// usually do; nothing when it cannot be opened.
std::optional<std::vector<uint8_t>> outside_read(const std::wstring& path) {
  HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return std::nullopt;
  std::vector<uint8_t> bytes(GetFileSize(file, nullptr));
  DWORD done = 0;
  bool read = bytes.empty() || (ReadFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &done, nullptr) &&
                                done == bytes.size());
  CloseHandle(file);
  if (!read) return std::nullopt;
  return bytes;
}

std::vector<uint8_t> bytes_of(const std::wstring& path) { return outside_read(path).value_or(std::vector<uint8_t>()); }

void write_file(const std::wstring& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path.c_str(), std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

size_t files_in(const std::wstring& folder) {
  size_t count = 0;
  WIN32_FIND_DATAW found;
  HANDLE search = FindFirstFileW((folder + L"\\*").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return 0;
  do {
    if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) ++count;
  } while (FindNextFileW(search, &found));
  FindClose(search);
  return count;
}

// This test program again, running only the child of `role` with `settings`.
PROCESS_INFORMATION start_child(const WCHAR* role, const std::vector<std::pair<const WCHAR*, std::wstring>>& settings) {
  SetEnvironmentVariableW(kChildRole, role);
  for (const auto& setting : settings) SetEnvironmentVariableW(setting.first, setting.second.c_str());
  WCHAR program[MAX_PATH] = {};
  GetModuleFileNameW(nullptr, program, MAX_PATH);
  const WCHAR* test = std::wstring(role) == L"count" ? L"ChildCounts" : L"ChildReads";
  std::wstring command = L"\"" + std::wstring(program) + L"\" --gtest_filter=PdbManagerSaving." + test;
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  EXPECT_TRUE(CreateProcessW(nullptr, &command[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process));
  SetEnvironmentVariableW(kChildRole, nullptr);
  for (const auto& setting : settings) SetEnvironmentVariableW(setting.first, nullptr);
  return process;
}
PROCESS_INFORMATION start_counting(const std::wstring& database, int rounds) {
  return start_child(L"count", {{kChildDatabase, database}, {kChildRounds, std::to_wstring(rounds)}});
}
DWORD finish(PROCESS_INFORMATION& process) {
  DWORD code = STILL_ACTIVE;
  WaitForSingleObject(process.hProcess, 120000);
  GetExitCodeProcess(process.hProcess, &code);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return code;
}

class PdbManagerSaving : public PdbManagerTest {
 protected:
  // A child works in its parent's folder and may be killed: it makes no folder of its own.
  PdbManagerSaving() { own_folder_ = environment(kChildRole).empty(); }

  // Another process holds the database only for moments: keep trying for a while.
  long open_when_free(const std::wstring& name) {
    Bstr full(name.c_str());
    DWORD deadline = GetTickCount() + 60000;
    while (static_cast<LONG>(deadline - GetTickCount()) > 0) {
      long db = 0;
      manager_->Open(KZ_PDB_OPEN_STYLE_BY_FILENAME, full.get(), 0, 0, kType, kCreator, KZ_PDB_OPEN_MODE_READ_WRITE,
                     &db);
      if (db != 0) return db;
      Sleep(1);
    }
    return 0;
  }
  long value_at(long db, long index) {
    VARIANT_BOOL rtn = VARIANT_FALSE;
    long value = -1;
    EXPECT_TRUE(yes(manager_->GotoIndex(db, index, &rtn), rtn)) << last_error(db);
    EXPECT_HRESULT_SUCCEEDED(manager_->GetFieldAsLong(db, 0, &value));
    return value;
  }
  // Every record gets `value`; false when a step fails.
  bool set_every_value(long db, long value) {
    VARIANT_BOOL rtn = VARIANT_FALSE;
    for (long i = 0; i < record_count(db); ++i) {
      if (!yes(manager_->GotoIndex(db, i, &rtn), rtn) || !yes(manager_->EditRecord(db, &rtn), rtn) ||
          !yes(manager_->WriteFieldAsLong(db, 0, value, &rtn), rtn) || !yes(manager_->UpdateRecord(db, &rtn), rtn))
        return false;
    }
    return true;
  }
  void add_records(long db, int records, size_t padding) {
    VARIANT_BOOL rtn = VARIANT_FALSE;
    Bstr text(std::wstring(padding, L'p').c_str());
    for (int i = 0; i < records; ++i) {
      ASSERT_TRUE(yes(manager_->CreateRecordBySchema(db, &rtn), rtn));
      ASSERT_TRUE(yes(manager_->WriteFieldAsString(db, 1, text.get(), &rtn), rtn));
      update(db);
    }
  }
  // A database of `records` records whose first field is 0, each padded to about `padding` bytes.
  void make_counter(const WCHAR* name, int records, size_t padding) {
    long db = create(name);
    Bstr table(L"counter"), definition(L"value long, padding string");
    VARIANT_BOOL rtn = VARIANT_FALSE;
    ASSERT_TRUE(yes(manager_->CreateTable(db, table.get(), definition.get(), &rtn), rtn));
    add_records(db, records, padding);
    ASSERT_TRUE(close(db));
  }
  // Works in scratch's folder "disk", mounted as a disk of its own of `size` ("512k") in the
  // host's memory; false when the host lets it mount none.
  bool work_on_a_disk_of_its_own(const HostFolder& scratch, const std::string& size) {
    CreateDirectoryW(scratch.path(L"disk").c_str(), nullptr);
    if (run_on_host("mount -t tmpfs -o size=" + size + " tmpfs '" + scratch.host("disk") + "'") != 0) return false;
    work_in(scratch.path(L"disk"));
    return true;
  }
};

// A reader of another program's, polling the database while the parent saves.
class OutsideReader {
 public:
  // The reader accepts `images` byte for byte, or whole counters of any of `records`.
  OutsideReader(const std::wstring& database, const HostFolder& scratch,
                const std::vector<std::vector<uint8_t>>& images, const std::wstring& records)
      : stop_(scratch.path(L"stop")) {
    std::wstring reading = scratch.path(L"reading");
    std::wstring files;
    for (size_t i = 0; i < images.size(); ++i) {
      std::wstring file = scratch.path(L"image" + std::to_wstring(i));
      write_file(file, images[i]);
      files += (i ? L";" : L"") + file;
    }
    process_ = start_child(L"read", {{kChildDatabase, database},
                                           {kChildStop, stop_},
                                           {kChildReading, reading},
                                           {kChildImages, files},
                                           {kChildRecords, records}});
    DWORD start = GetTickCount();
    while (GetFileAttributesW(reading.c_str()) == INVALID_FILE_ATTRIBUTES && GetTickCount() - start < 60000) Sleep(5);
  }
  // Stops the reader: its exit code is 0 when it read and saw only whole databases.
  DWORD finish() {
    write_file(stop_, {1});
    return pdbtest::finish(process_);
  }

 private:
  std::wstring stop_;
  PROCESS_INFORMATION process_{};
};

// Run in a process of its own: opens the database, counts once and closes it,
// the given number of rounds (0: until killed).
TEST_F(PdbManagerSaving, ChildCounts) {
  if (environment(kChildRole) != L"count") GTEST_SKIP() << "runs only as a child of the tests below";
  std::wstring database = environment(kChildDatabase);
  int rounds = std::stoi(environment(kChildRounds));
  for (int round = 0; rounds == 0 || round < rounds; ++round) {
    long db = open_when_free(database);
    ASSERT_NE(db, 0) << "round " << round;
    ASSERT_TRUE(set_every_value(db, value_at(db, 0) + 1)) << "round " << round << ": " << last_error(db);
    ASSERT_TRUE(close(db)) << "round " << round << ": a save must not fail because another process waits";
  }
}

// Run in a process of its own: reads the database over and over until told to
// stop, each read checked against what a whole database may be.
TEST_F(PdbManagerSaving, ChildReads) {
  if (environment(kChildRole) != L"read") GTEST_SKIP() << "runs only as a child of the tests below";
  std::wstring database = environment(kChildDatabase), stop = environment(kChildStop);
  std::wstring reading = environment(kChildReading);
  std::vector<std::vector<uint8_t>> images;
  for (const std::wstring& file : split(environment(kChildImages))) images.push_back(bytes_of(file));
  std::vector<size_t> counts;
  for (const std::wstring& count : split(environment(kChildRecords))) counts.push_back(std::stoul(count));
  int reads = 0, torn = 0;
  while (GetFileAttributesW(stop.c_str()) == INVALID_FILE_ATTRIBUTES) {
    std::optional<std::vector<uint8_t>> bytes = outside_read(database);
    if (!bytes) continue;
    if (++reads == 1) write_file(reading, {1});
    bool whole = std::find(images.begin(), images.end(), *bytes) != images.end();
    for (size_t count : counts) whole = whole || outside_counter(*bytes, count).has_value();
    if (!whole) ++torn;
  }
  std::printf("the reader read the database %d times\n", reads);
  EXPECT_GT(reads, 0);
  EXPECT_EQ(torn, 0) << "reads that were no whole database, of " << reads;
}

TEST_F(PdbManagerSaving, ProcessesCountingTogetherLoseNoUpdate) {
  make_counter(L"counter", 50, 0);
  int total = 0;
  for (int processes : {2, 4}) {
    SCOPED_TRACE(::testing::Message() << processes << " processes");
    constexpr int kRounds = 20;
    std::vector<PROCESS_INFORMATION> children;
    for (int i = 0; i < processes; ++i) children.push_back(start_counting(path(L"counter"), kRounds));
    for (auto& child : children) EXPECT_EQ(finish(child), 0u);
    total += processes * kRounds;
    long db = open(L"counter", KZ_PDB_OPEN_MODE_READ);
    ASSERT_NE(db, 0);
    EXPECT_EQ(value_at(db, 0), total);
    ASSERT_TRUE(close(db));
  }
  EXPECT_EQ(files_in(path(L"")), 1u) << "no save left anything behind";
}

// Killed at random moments, the counting process leaves a file that another
// program reads as a whole database at once, before anyone opens it again:
// every record holds the same value, and the value never goes back.
TEST_F(PdbManagerSaving, AProcessKilledWhileSavingLeavesAWholeDatabase) {
  constexpr int kRecords = 200;
  make_counter(L"counter", kRecords, 2000);
  std::mt19937 random(22);
  long last = 0;
  for (int trial = 0; trial < 20; ++trial) {
    SCOPED_TRACE(trial);
    PROCESS_INFORMATION child = start_counting(path(L"counter"), 0);
    Sleep(300 + random() % 700);
    TerminateProcess(child.hProcess, 9);
    finish(child);
    std::optional<int32_t> outside = outside_counter(bytes_of(path(L"counter.pdb")), kRecords);
    ASSERT_TRUE(outside) << "the file on the disk is torn";
    EXPECT_GE(*outside, last);
    EXPECT_LE(files_in(path(L"")), 2u) << "the database and at most one replacement";
    long db = open(L"counter");
    ASSERT_NE(db, 0);
    ASSERT_EQ(record_count(db), kRecords);
    EXPECT_EQ(value_at(db, 0), *outside);
    last = *outside;
    ASSERT_TRUE(close(db));
  }
  EXPECT_GT(last, 0) << "the child never finished a save: the kills came too early to test anything";
}

// Saves flip every record between two values while another program polls the
// file: it sees the first image or the second, byte for byte, never anything
// between, whether it reads by the database's name or through a symbolic link
// from another folder (which the saves go through too, and which stays a link).
TEST_F(PdbManagerSaving, AnOutsideReaderSeesOnlyWholeDatabases) {
  for (bool through_link : {false, true}) {
    SCOPED_TRACE(through_link ? "through a symbolic link" : "by its name");
    HostFolder scratch;
    CreateDirectoryW(scratch.path(L"data").c_str(), nullptr);
    work_in(scratch.path(L"data"));
    make_counter(L"counter", 100, 2000);
    std::wstring name = path(L"counter");
    if (through_link) {
      ASSERT_EQ(run_on_host("ln -s '" + scratch.host("data/counter.pdb") + "' '" + scratch.host("counter.pdb") + "'"),
                0);
      name = scratch.path(L"counter");
    }
    std::vector<std::vector<uint8_t>> images;
    for (long value : {1, 2}) {
      long db = open_when_free(name);
      ASSERT_TRUE(set_every_value(db, value));
      ASSERT_TRUE(close(db));
      images.push_back(bytes_of(path(L"counter.pdb")));
    }
    ASSERT_NE(images[0], images[1]);
    OutsideReader reader(name + L".pdb", scratch, images, L"");
    for (int save = 0; save < 60; ++save) {
      long db = open_when_free(name);
      ASSERT_TRUE(set_every_value(db, 1 + save % 2));
      ASSERT_TRUE(close(db)) << save << ": " << last_error(db);
    }
    EXPECT_EQ(reader.finish(), 0u) << "the reader saw a torn database, or never read";
    if (through_link) {
      EXPECT_EQ(run_on_host("test -L '" + scratch.host("counter.pdb") + "'"), 0) << "still a link";
    }
    EXPECT_EQ(files_in(path(L"")), 1u);
  }
}

// A database grows on a small disk while another program polls it: where the
// new content fits beside the old the save succeeds; where it does not, Close
// answers False with the reason, the file is the old database and nothing is
// left behind; the reader never sees a torn file.
TEST_F(PdbManagerSaving, ADiskThatFillsLeavesAWholeDatabase) {
  for (const DiskFillCase& c : kDiskFillCases) {
    SCOPED_TRACE(c.what);
    HostFolder scratch;
    if (!work_on_a_disk_of_its_own(scratch, std::to_string(kFilledDiskKilobytes) + "k"))
      GTEST_SKIP() << "cannot mount a small disk (the tests run as root in CI)";
    make_counter(L"counter", kFilledDiskRecords, kFilledDiskPadding);
    std::vector<uint8_t> old_image = bytes_of(path(L"counter.pdb"));
    long db = open(L"counter");
    ASSERT_NE(db, 0);
    add_records(db, c.added_records, kFilledDiskPadding);
    ASSERT_TRUE(set_every_value(db, 7));
    int new_count = kFilledDiskRecords + c.added_records;
    OutsideReader reader(path(L"counter.pdb"), scratch, {old_image}, std::to_wstring(new_count));
    EXPECT_EQ(close(db), c.saved);
    EXPECT_EQ(reader.finish(), 0u) << "the reader saw a torn database, or never read";
    if (c.saved) {
      EXPECT_EQ(outside_counter(bytes_of(path(L"counter.pdb")), new_count), 7);
    } else {
      EXPECT_EQ(last_error(db), KZ_PDB_ERR_MEM) << "a full disk";
      EXPECT_EQ(bytes_of(path(L"counter.pdb")), old_image);
    }
    EXPECT_EQ(files_in(path(L"")), 1u);
  }
}

// A folder in which no file may be made, holding a database that may still be
// written in place: Close answers False with the reason, the database is as it was.
TEST_F(PdbManagerSaving, AFolderThatMayNotBeWrittenKeepsTheOldDatabase) {
  HostFolder scratch;
  if (!work_on_a_disk_of_its_own(scratch, "1m"))
    GTEST_SKIP() << "cannot mount a folder of its own (the tests run as root in CI)";
  make_counter(L"counter", 10, 10);
  std::vector<uint8_t> old_image = bytes_of(path(L"counter.pdb"));
  std::string database = scratch.host("disk/counter.pdb");
  ASSERT_EQ(run_on_host("mount --bind '" + database + "' '" + database + "' && mount -o remount,bind,ro '" +
                        scratch.host("disk") + "'"),
            0);
  long db = open(L"counter");
  ASSERT_NE(db, 0) << "the database itself may be written";
  ASSERT_TRUE(set_every_value(db, 5));
  EXPECT_FALSE(close(db));
  EXPECT_EQ(last_error(db), KZ_PDB_ERR_DATABASE_NOT_OPEN_FOR_WRITING);
  EXPECT_EQ(last_error(db + 4), KZ_PDB_ERR_NO_OPEN_DATABASE) << "only that handle tells";
  EXPECT_EQ(bytes_of(path(L"counter.pdb")), old_image);
  EXPECT_EQ(files_in(path(L"")), 1u);
}

// Paths as long as the file manager accepts (MAX_PATH less its end) save like short ones.
TEST_F(PdbManagerSaving, LongPathsSaveLikeShortOnes) {
  for (size_t length : {255u, 259u}) {
    SCOPED_TRACE(::testing::Message() << length << " characters");
    HostFolder scratch;
    const std::wstring file_name = L"long.pdb";
    std::wstring folder = scratch.path();
    // Each further folder adds a separator and its name; the last one takes what is left.
    for (size_t left = length - folder.size() - 1 - file_name.size(); left > 0;) {
      ASSERT_GE(left, 2u);
      size_t name = left > 201 ? 100 : left - 1;
      folder += L"\\" + std::wstring(name, L'f');
      ASSERT_TRUE(CreateDirectoryW((L"\\\\?\\" + folder).c_str(), nullptr));
      left -= name + 1;
    }
    std::wstring database = folder + L"\\" + file_name;
    ASSERT_EQ(database.size(), length);
    work_in(folder);
    make_counter(file_name.c_str(), 3, 10);
    long db = open(file_name.c_str());
    ASSERT_NE(db, 0);
    ASSERT_TRUE(set_every_value(db, 9));
    EXPECT_TRUE(close(db)) << last_error(db);
    EXPECT_EQ(outside_counter(bytes_of(L"\\\\?\\" + database), 3), 9);
  }
}

// What the user set on the file stays: the hidden attribute, and permission
// bits that the platform gave the file.
TEST_F(PdbManagerSaving, ASaveKeepsTheFilesAttributes) {
  HostFolder scratch;
  work_in(scratch.path());
  make_counter(L"hidden", 0, 0);
  std::wstring file = path(L"hidden.pdb");
  ASSERT_TRUE(SetFileAttributesW(file.c_str(), FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_ARCHIVE));
  if (!(GetFileAttributesW(file.c_str()) & FILE_ATTRIBUTE_HIDDEN))
    GTEST_SKIP() << "this file system keeps no hidden attribute";
  std::string bits_before, bits_after;
  run_on_host("stat -c %a '" + scratch.host("hidden.pdb") + "'", &bits_before);
  long db = open(L"hidden");
  add_records(db, 1, 10);
  ASSERT_TRUE(close(db));
  EXPECT_TRUE(GetFileAttributesW(file.c_str()) & FILE_ATTRIBUTE_HIDDEN);
  run_on_host("stat -c %a '" + scratch.host("hidden.pdb") + "'", &bits_after);
  EXPECT_EQ(bits_after, bits_before) << "permission bits";
  db = open(L"hidden");
  EXPECT_EQ(record_count(db), 1);
  ASSERT_TRUE(close(db));
}

}  // namespace
}  // namespace pdbtest
