// Saving as other processes and the file system see it, through the manager as
// a script would use it: two processes counting in one database lose nothing,
// a process killed while saving leaves a whole database, and the file keeps its
// attributes.
#include <gtest/gtest.h>

#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "tests/storage/pdb_manager/pdb_manager_fixture.h"

namespace pdbtest {
namespace {

constexpr const WCHAR* kChildDatabase = L"KZ_PDB_CHILD_DATABASE";
constexpr const WCHAR* kChildRounds = L"KZ_PDB_CHILD_ROUNDS";
constexpr int kCounterRecords = 50;

std::wstring environment(const WCHAR* name) {
  WCHAR value[MAX_PATH] = {};
  DWORD length = GetEnvironmentVariableW(name, value, MAX_PATH);
  return length > 0 && length < MAX_PATH ? std::wstring(value, length) : std::wstring();
}

class PdbManagerSaving : public PdbManagerTest {
 protected:
  // The child works in its parent's folder and may be killed: it makes no folder of its own.
  PdbManagerSaving() { own_folder_ = environment(kChildDatabase).empty(); }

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
  // Every record of the counter database gets the next value; false when a step fails.
  bool count_once(long db) {
    long next = value_at(db, 0) + 1;
    VARIANT_BOOL rtn = VARIANT_FALSE;
    for (long i = 0; i < kCounterRecords; ++i) {
      if (!yes(manager_->GotoIndex(db, i, &rtn), rtn) || !yes(manager_->EditRecord(db, &rtn), rtn) ||
          !yes(manager_->WriteFieldAsLong(db, 0, next, &rtn), rtn) || !yes(manager_->UpdateRecord(db, &rtn), rtn))
        return false;
    }
    return true;
  }
  void make_counter(const WCHAR* name) {
    long db = create(name);
    start_record(db, L"value long");
    update(db);
    VARIANT_BOOL rtn = VARIANT_FALSE;
    for (int i = 1; i < kCounterRecords; ++i) {
      ASSERT_TRUE(yes(manager_->CreateRecordBySchema(db, &rtn), rtn));
      update(db);
    }
    ASSERT_TRUE(close(db));
  }
  // This test program again, running only the child below on `database`.
  PROCESS_INFORMATION start_child(const std::wstring& database, int rounds) {
    SetEnvironmentVariableW(kChildDatabase, database.c_str());
    SetEnvironmentVariableW(kChildRounds, std::to_wstring(rounds).c_str());
    WCHAR program[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, program, MAX_PATH);
    std::wstring command = L"\"" + std::wstring(program) + L"\" --gtest_filter=PdbManagerSaving.ChildCounts";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    EXPECT_TRUE(CreateProcessW(nullptr, &command[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process));
    SetEnvironmentVariableW(kChildDatabase, nullptr);
    SetEnvironmentVariableW(kChildRounds, nullptr);
    return process;
  }
  DWORD finish(PROCESS_INFORMATION& process) {
    DWORD code = STILL_ACTIVE;
    WaitForSingleObject(process.hProcess, 120000);
    GetExitCodeProcess(process.hProcess, &code);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return code;
  }
};

// Run by the tests below in a process of its own: opens the database, counts
// once and closes it, the given number of rounds (0: until killed).
TEST_F(PdbManagerSaving, ChildCounts) {
  std::wstring database = environment(kChildDatabase);
  if (database.empty()) GTEST_SKIP() << "runs only as the child of the tests below";
  int rounds = std::stoi(environment(kChildRounds));
  for (int round = 0; rounds == 0 || round < rounds; ++round) {
    long db = open_when_free(database);
    ASSERT_NE(db, 0) << "round " << round;
    ASSERT_TRUE(count_once(db)) << "round " << round << ": " << last_error(db);
    ASSERT_TRUE(close(db)) << "round " << round << ": a save must not fail because another process waits";
  }
}

TEST_F(PdbManagerSaving, TwoProcessesCountingLoseNoUpdate) {
  make_counter(L"counter");
  constexpr int kRounds = 20;
  PROCESS_INFORMATION first = start_child(path(L"counter"), kRounds);
  PROCESS_INFORMATION second = start_child(path(L"counter"), kRounds);
  EXPECT_EQ(finish(first), 0u);
  EXPECT_EQ(finish(second), 0u);
  long db = open(L"counter", KZ_PDB_OPEN_MODE_READ);
  ASSERT_NE(db, 0);
  EXPECT_EQ(value_at(db, 0), 2 * kRounds);
}

// Killed at random moments, the counting process leaves a database that opens
// whole: every record holds the same value, and the value never goes back.
TEST_F(PdbManagerSaving, AProcessKilledWhileSavingLeavesAWholeDatabase) {
  make_counter(L"counter");
  std::mt19937 random(22);
  long last = 0;
  for (int trial = 0; trial < 12; ++trial) {
    SCOPED_TRACE(trial);
    PROCESS_INFORMATION child = start_child(path(L"counter"), 0);
    Sleep(300 + random() % 700);
    TerminateProcess(child.hProcess, 9);
    finish(child);
    long db = open(L"counter");
    ASSERT_NE(db, 0);
    ASSERT_EQ(record_count(db), kCounterRecords);
    long value = value_at(db, 0);
    for (long i = 1; i < kCounterRecords; ++i) ASSERT_EQ(value_at(db, i), value) << "record " << i;
    EXPECT_GE(value, last);
    last = value;
    ASSERT_TRUE(close(db));
  }
  EXPECT_GT(last, 0) << "the child never finished a save: the kills came too early to test anything";
}

// A save writes the database back into its file: what the user set on the file stays.
TEST_F(PdbManagerSaving, ASaveKeepsTheFilesAttributes) {
  ASSERT_TRUE(close(create(L"hidden")));
  std::wstring file = path(L"hidden.pdb");
  ASSERT_TRUE(SetFileAttributesW(file.c_str(), FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_ARCHIVE));
  if (!(GetFileAttributesW(file.c_str()) & FILE_ATTRIBUTE_HIDDEN))
    GTEST_SKIP() << "this file system keeps no hidden attribute";
  long db = open(L"hidden");
  start_record(db, L"value long");
  update(db);
  ASSERT_TRUE(close(db));
  EXPECT_TRUE(GetFileAttributesW(file.c_str()) & FILE_ATTRIBUTE_HIDDEN);
  EXPECT_EQ(record_count(open(L"hidden")), 1);
}

}  // namespace
}  // namespace pdbtest
