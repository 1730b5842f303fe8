// The Windows disk lets go of a database for the moment its replacement moves into place
// (the platform moves nothing over an open file) and takes it again right after. Another
// program may take it in that moment: the save then says what happened to the file, the
// cursor holds nothing, nothing stays locked, and a later save through it is refused
// plainly and writes nothing, since the file may be another writer's by now.
#include <windows.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "storage/pdb/pdb_constants.h"
#include "tests/import_patch.h"
#include "tests/storage/pdb/pdb_test_support.h"

namespace kz::pdb::testing {
namespace {

constexpr uint32_t kReadWrite = KZ_PDB_OPEN_MODE_READ_WRITE;

// What others do while a save puts its replacement in place.
struct Interference {
  bool refuse_moves = false;    // the disk refuses to move files, as a write-protected one does
  bool hold_database = false;   // another program holds the database, sharing it with no writer
  std::wstring database_name;   // the file name that program holds
  bool during_replace = false;  // set by the disk below: only then do they
};
Interference interference;

kztest::ImportPatch* create_file_patch = nullptr;
kztest::ImportPatch* move_file_patch = nullptr;

bool names_the_database(LPCWSTR name) {
  std::wstring given = name ? name : L"";
  const std::wstring& held = interference.database_name;
  return given.size() >= held.size() && _wcsicmp(given.c_str() + given.size() - held.size(), held.c_str()) == 0;
}

HANDLE WINAPI create_file(LPCWSTR name, DWORD access, DWORD share, LPSECURITY_ATTRIBUTES security, DWORD disposition,
                          DWORD flags, HANDLE model) {
  if (interference.during_replace && interference.hold_database && (access & GENERIC_WRITE) &&
      names_the_database(name)) {
    SetLastError(ERROR_SHARING_VIOLATION);
    return INVALID_HANDLE_VALUE;
  }
  return create_file_patch->original<decltype(&CreateFileW)>()(name, access, share, security, disposition, flags,
                                                               model);
}

BOOL WINAPI move_file(LPCWSTR from, LPCWSTR to, DWORD flags) {
  if (interference.during_replace && interference.refuse_moves) {
    SetLastError(ERROR_WRITE_PROTECT);
    return FALSE;
  }
  return move_file_patch->original<decltype(&MoveFileExW)>()(from, to, flags);
}

// The disk itself, with the others let in only while it puts a replacement in place.
class InterferedDisk : public FileSystem {
 public:
  std::unique_ptr<FileStream> open(const std::string& path, FileAccess access) override {
    return disk_.open(path, access);
  }
  std::unique_ptr<FileStream> create_replacement(FileStream& database) override {
    return disk_.create_replacement(database);
  }
  bool replace(std::unique_ptr<FileStream>& database, std::unique_ptr<FileStream> replacement) override {
    interference.during_replace = true;
    bool replaced = disk_.replace(database, std::move(replacement));
    interference.during_replace = false;
    return replaced;
  }
  void discard(std::unique_ptr<FileStream> replacement) override { disk_.discard(std::move(replacement)); }
  bool remove(const std::string& path) override { return disk_.remove(path); }
  FileFailure last_failure() override { return disk_.last_failure(); }

 private:
  FileSystem& disk_ = FileSystem::current();
};

size_t files_in(const std::filesystem::path& folder) {
  size_t count = 0;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) count += entry.is_regular_file();
  return count;
}

class DiskReplace : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(create_file_.active() && move_file_.active()) << "the engine's calls cannot be reached";
    create_file_patch = &create_file_;
    move_file_patch = &move_file_;
  }
  // A database of one record named "old", open for writing with the record renamed "new".
  std::unique_ptr<TableCursor> renamed_database() {
    std::filesystem::remove(path());
    auto cursor = create(path(), kTestType, kTestCreator, kReadWrite);
    EXPECT_TRUE(cursor && cursor->create_table("Table", "name string") && cursor->create_record_by_schema() &&
                cursor->write_field(0, -1, text_value("old")) && cursor->update_record() && close(std::move(cursor)));
    cursor = open(path(), 0, 0, kReadWrite);
    EXPECT_TRUE(cursor && cursor->move_first() && cursor->edit_record() &&
                cursor->write_field(0, -1, text_value("new")) && cursor->update_record());
    return cursor;
  }
  void TearDown() override {
    create_file_patch = move_file_patch = nullptr;
    interference = Interference{};
  }
  std::string path() const { return scratch_.path("Saved.pdb"); }
  // The one record's name as the next opener of ours reads it: nothing when it cannot open.
  std::string name_in_file() {
    auto reader = open(path(), 0, 0, KZ_PDB_OPEN_MODE_READ);
    FieldValue value = wanted(ValueType::String);
    if (!reader || !reader->move_first() || !reader->get_field(0, -1, value)) return "<not opened>";
    return value.text.value_or("<missing>");
  }

  ScratchFolder scratch_;
  kztest::ImportPatch create_file_{"kernel32.dll", "CreateFileW", reinterpret_cast<void*>(&create_file)};
  kztest::ImportPatch move_file_{"kernel32.dll", "MoveFileExW", reinterpret_cast<void*>(&move_file)};
};

TEST_F(DiskReplace, ADatabaseTakenByAnotherProgramDuringTheMoveIsHeldNoLonger) {
  struct Row {
    const char* case_name;
    bool refuse_moves, hold_database;
    bool saved;
    int32_t error;
    bool still_held;
  } rows[] = {
      {"nothing interferes", false, false, true, KZ_PDB_ERR_NONE, true},
      {"another program takes the new database right after the move", false, true, true, KZ_PDB_ERR_NONE, false},
      {"the move is refused", true, false, false, KZ_PDB_ERR_DATABASE_NOT_OPEN_FOR_WRITING, true},
      {"the move is refused and another program takes the old database", true, true, false,
       KZ_PDB_ERR_DATABASE_NOT_OPEN_FOR_WRITING, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.case_name);
    auto cursor = renamed_database();
    ASSERT_TRUE(cursor);
    InterferedDisk disk;
    ScopedFileSystem guard(disk);
    std::vector<uint8_t> old_database = read_bytes(path());
    interference = Interference{row.refuse_moves, row.hold_database, L"Saved.pdb"};

    EXPECT_EQ(cursor->save(), row.saved);
    EXPECT_EQ(cursor->get_last_error(), row.error);
    interference = Interference{};
    EXPECT_EQ(read_bytes(path()) == old_database, !row.saved) << "the new database, or the old one whole";
    EXPECT_EQ(files_in(scratch_.folder()), 1u) << "the replacement is gone";
    // Only a cursor that holds the file keeps other writers of ours out.
    EXPECT_EQ(static_cast<bool>(open(path(), 0, 0, kReadWrite)), !row.still_held);
    if (row.still_held) {
      EXPECT_TRUE(cursor->save()) << "a later save, with nobody in the way";
      EXPECT_TRUE(close(std::move(cursor)));
      EXPECT_EQ(name_in_file(), "new");
      continue;
    }
    EXPECT_EQ(name_in_file(), row.saved ? "new" : "old");
    std::vector<uint8_t> before = read_bytes(path());
    EXPECT_FALSE(cursor->save());
    EXPECT_EQ(cursor->get_last_error(), KZ_PDB_ERR_CAN_NOT_OPEN);
    int32_t error = 0;
    EXPECT_FALSE(close(std::move(cursor), &error));
    EXPECT_EQ(error, KZ_PDB_ERR_CAN_NOT_OPEN);
    EXPECT_EQ(read_bytes(path()), before) << "a cursor that holds nothing writes nothing";
    EXPECT_EQ(files_in(scratch_.folder()), 1u);
  }
}

}  // namespace
}  // namespace kz::pdb::testing
