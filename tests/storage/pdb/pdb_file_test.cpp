// The file layout, refused opens, locking and saving.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "storage/big_endian.h"
#include "tests/storage/pdb/pdb_test_support.h"

namespace kz::pdb::testing {
namespace {

// Runs the engine on real files in a scratch folder and checks the bytes it writes, the opens it
// refuses, its locking and what a broken save leaves. Where a test needs a sound file it makes one
// with create and close, since the close is what saves; odd or damaged files are put together as
// bytes with raw_pdb and written directly. Results are read back as bytes at fixed offsets or
// through a new cursor. A cursor holds the file while it lives, so a writer must be closed or
// dropped before the next open.
constexpr uint32_t kReadWrite = KZ_PDB_OPEN_MODE_READ_WRITE;

class PdbFileTest : public ::testing::Test {
 protected:
  std::unique_ptr<TableCursor> create_db(const std::string& name = "Test") {
    auto cursor = create(scratch.path(name), kTestType, kTestCreator, kReadWrite);
    EXPECT_TRUE(cursor);
    return cursor;
  }
  // A failed ASSERT leaves only this helper, and the calling test goes on. The default of 4 bytes
  // is what the sums in AppInfoOffsetFollowsRecordList count on.
  void add_records(TableCursor& cursor, int count, int size = 4) {
    for (int i = 0; i < count; ++i) {
      ASSERT_TRUE(cursor.create_record(size));
      ASSERT_TRUE(cursor.update_record());
    }
  }
  std::string file(const std::string& name = "Test") { return scratch.path(name + ".pdb"); }

  ScratchFolder scratch;
};

TEST_F(PdbFileTest, CreateWritesAnEmptyDatabase) {
  ASSERT_TRUE(close(create_db()));
  std::vector<uint8_t> bytes = read_bytes(file());
  // 78 bytes of header, the record count last, and the two zero bytes of an empty list: 78 + 2 =
  // 80.
  ASSERT_EQ(bytes.size(), 80u);
  PdbHeader header = PdbHeader::decode(bytes.data());
  EXPECT_EQ(header.name_text(), "Test");
  EXPECT_EQ(header.attributes, KZ_PDB_HDR_ATTR_BACKUP);
  EXPECT_EQ(header.version, 1);
  EXPECT_EQ(header.unique_id_seed, 1u);
  EXPECT_EQ(header.type, kTestType);
  EXPECT_EQ(header.creator, kTestCreator);
  EXPECT_EQ(header.creation_date, header.modification_date);
  EXPECT_FALSE(create(scratch.path("Test"), kTestType, kTestCreator, kReadWrite)) << "file exists";
  // The header's name field has 32 bytes with its closing zero, so 31 letters are the most that
  // fit.
  EXPECT_FALSE(create(scratch.path(std::string(32, 'n')), kTestType, kTestCreator, kReadWrite));
}

// A database that is there, however it came, is never made over.
TEST_F(PdbFileTest, ADatabaseThatIsThereIsNeverMadeOver) {
  std::vector<uint8_t> theirs = raw_pdb("Test", kTestType, {}, {{0, 7, {1, 2, 3}}});
  write_bytes(file(), theirs);
  EXPECT_FALSE(create(scratch.path("Test"), kTestType, kTestCreator, kReadWrite));
  EXPECT_EQ(read_bytes(file()), theirs);
}

// The app-info block follows the list; only an empty list has the two zero bytes.
TEST_F(PdbFileTest, AppInfoOffsetFollowsRecordList) {
  struct Case {
    int records;
    uint32_t app_info_at;
    size_t file_size;
  };
  // A list entry takes 8 bytes. One record puts the app-info block at 78 + 8 = 86, and 276 bytes
  // of it plus 4 of data end the file at 366. Three records give 78 + 24 = 102 and 102 + 276 + 12
  // = 390.
  for (const Case& c : {Case{0, 80, 80 + 276}, Case{1, 86, 86 + 276 + 4}, Case{3, 102, 102 + 276 + 12}}) {
    SCOPED_TRACE(c.records);
    ScratchFolder folder;
    auto cursor = create(folder.path("Db"), kTestType, kTestCreator, kReadWrite);
    // Naming a category gives the file its 276-byte app-info block; without one the empty database
    // ends at byte 80.
    ASSERT_TRUE(cursor->set_category_name(0, "Work"));
    add_records(*cursor, c.records);
    ASSERT_TRUE(close(std::move(cursor)));
    std::vector<uint8_t> bytes = read_bytes(folder.path("Db.pdb"));
    ASSERT_EQ(bytes.size(), c.file_size);
    EXPECT_EQ(load_u32(bytes.data() + 52), c.app_info_at);
    EXPECT_EQ(load_u32(bytes.data() + 56), 0u);
    if (c.records == 0) {
      EXPECT_EQ(load_u16(bytes.data() + 78), 0);
    }
    // With three records the data starts at 102 + 276 = 378, so the list holds 378, 382 and 386.
    for (int i = 0; i < c.records; ++i) EXPECT_EQ(load_u32(bytes.data() + 78 + 8 * i), c.app_info_at + 276 + 4 * i);
  }
}

TEST_F(PdbFileTest, SchemaNeedsMoreThan300Bytes) {
  // The schema starts at 276 and its names area 24 bytes further, at 300. A block of 300 bytes
  // ends just there, with no room even for an empty name; at 301 the one zero byte left is that
  // name.
  for (size_t size : {300u, 301u}) {
    SCOPED_TRACE(size);
    std::vector<uint8_t> app_info(size, 0);
    std::memcpy(app_info.data() + 276, "QUORVEX2", 8);
    store_u16(app_info.data() + 276 + 14, 24);  // names area: the empty table name
    write_bytes(scratch.path("S.pdb"), raw_pdb("S", kTestType, app_info, {}));
    auto cursor = open(scratch.path("S"), 0, 0, KZ_PDB_OPEN_MODE_READ);
    ASSERT_TRUE(cursor);
    cursor->get_num_fields();
    EXPECT_EQ(cursor->get_last_error(), size == 300 ? KZ_PDB_ERR_NO_SCHEMA_DEFINED : KZ_PDB_ERR_NONE);
  }
}

// The damage edits a copy of a good file. A type or creator of 0 asks for nothing, so cases that
// leave both at 0 are refused for the damage alone.
struct RefusedOpen {
  const char* what;
  std::function<void(std::vector<uint8_t>&)> damage;
  uint32_t type = 0;
  uint32_t creator = 0;
};

TEST_F(PdbFileTest, RefusesFilesItMustNotOpen) {
  // The offsets follow raw_pdb's layout of two records: the list ends at 78 + 16 = 94, a two-byte
  // gap follows, app info starts at 96 and the schema at 96 + 276 = 372. With 316 bytes of app
  // info the records lie at 412 and 416 and the file ends at 420. So 5000 and 9000 point past the
  // end, and 200 list entries would need 1678 bytes.
  const RefusedOpen cases[] = {
      {"header name differs from file name", [](auto& b) { b[0] = 'X'; }},
      {"application", [](auto& b) { store_u32(b.data() + 60, four_char_code("appl")); }},
      {"library", [](auto& b) { store_u32(b.data() + 60, four_char_code("libr")); }},
      {"resource database", [](auto& b) { store_u16(b.data() + 32, KZ_PDB_HDR_ATTR_RES_DB); }},
      {"other type", [](auto&) {}, four_char_code("TEXt")},
      {"other creator", [](auto&) {}, 0, four_char_code("Othr")},
      {"shorter than the header", [](auto& b) { b.resize(60); }},
      {"record list past the end", [](auto& b) { store_u16(b.data() + 76, 200); }},
      {"record past the end", [](auto& b) { store_u32(b.data() + 78 + 8, 5000); }},
      {"record inside the list", [](auto& b) { store_u32(b.data() + 78, 20); }},
      {"records out of order", [](auto& b) { store_u32(b.data() + 78, load_u32(b.data() + 86) + 1); }},
      {"app-info past the end", [](auto& b) { store_u32(b.data() + 52, 9000); }},
      {"app-info after the records", [](auto& b) { store_u32(b.data() + 52, static_cast<uint32_t>(b.size() - 1)); }},
      {"sort block before app-info", [](auto& b) { store_u32(b.data() + 56, 80); }},
      {"schema with too many fields", [](auto& b) { store_u16(b.data() + 96 + 276 + 16, 5000); }},
      {"schema name outside its block", [](auto& b) { store_u16(b.data() + 96 + 276 + 24, 9000); }},
      {"schema field of type 12", [](auto& b) { store_u16(b.data() + 96 + 276 + 26, 12); }},
  };
  std::vector<uint8_t> app_info(276 + 40, 0);
  uint8_t* schema = app_info.data() + 276;
  std::memcpy(schema, "QUORVEX2", 8);
  store_u16(schema + 12, 40);
  store_u16(schema + 14, 30);
  store_u16(schema + 16, 1);
  store_u16(schema + 18, 4);
  store_u16(schema + 24, 32);
  store_u16(schema + 26, KZ_PDB_LONG_FIELD);
  // Four bytes take in the literal's own closing zero: table name T lies at 30, where the value at
  // 14 points, and field name n at 32, where the value at 24 points.
  std::memcpy(schema + 30, "T\0n", 4);
  std::vector<uint8_t> good = raw_pdb("Db", kTestType, app_info, {{0, 1, {0, 0, 0, 1}}, {0, 2, {0, 0, 0, 2}}});
  write_bytes(scratch.path("Db.pdb"), good);
  auto cursor = open(scratch.path("Db"), kTestType, kTestCreator, kReadWrite);
  ASSERT_TRUE(cursor) << "the undamaged file opens";
  EXPECT_EQ(cursor->get_num_fields(), 1);
  // The writer must let go first, or the opens below could be refused for its lock and not for the
  // damage.
  cursor.reset();
  for (const RefusedOpen& c : cases) {
    std::vector<uint8_t> bytes = good;
    c.damage(bytes);
    write_bytes(scratch.path("Db.pdb"), bytes);
    EXPECT_FALSE(open(scratch.path("Db"), c.type, c.creator, kReadWrite)) << c.what;
    EXPECT_EQ(read_bytes(scratch.path("Db.pdb")), bytes) << c.what << ": file left alone";
  }
}

TEST_F(PdbFileTest, FollowsStoredOffsetsWhateverTheGap) {
  std::vector<uint8_t> bytes = raw_pdb("Gap", kTestType, {}, {{0, 7, {1, 2, 3}}});
  // The one-entry list ends at 78 + 8 = 86, so this fills the gap before the data at 88. A reader
  // that ignored the stored offset would return these bytes.
  store_u16(bytes.data() + 86, 0x0C08);  // real files carry junk here
  write_bytes(scratch.path("Gap.pdb"), bytes);
  auto cursor = open(scratch.path("Gap"), 0, 0, KZ_PDB_OPEN_MODE_READ);
  ASSERT_TRUE(cursor);
  ASSERT_TRUE(cursor->record_data());
  EXPECT_EQ(cursor->record_data()->bytes(), (std::vector<uint8_t>{1, 2, 3}));
}

TEST_F(PdbFileTest, OpenTriesThePdbExtensionAndDeleteChecksTheHeader) {
  ASSERT_TRUE(close(create_db("Named")));
  EXPECT_TRUE(open(scratch.path("Named"), 0, 0, kReadWrite));
  EXPECT_FALSE(open(scratch.path("Missing"), 0, 0, kReadWrite));
  // The creator comes before the type here, the other way round from create and open.
  EXPECT_FALSE(delete_database(scratch.path("Named"), four_char_code("Othr"), 0));
  EXPECT_TRUE(std::filesystem::exists(file("Named")));
  EXPECT_TRUE(delete_database(scratch.path("Named"), kTestCreator, kTestType));
  EXPECT_FALSE(std::filesystem::exists(file("Named")));
}

TEST_F(PdbFileTest, ReadOnlyOpenNeverRewrites) {
  write_bytes(file(), raw_pdb("Test", kTestType, {}, {{0, 1, {9}}}));  // a gap this engine would drop
  std::vector<uint8_t> before = read_bytes(file());
  auto cursor = open(scratch.path("Test"), 0, 0, KZ_PDB_OPEN_MODE_READ);
  ASSERT_TRUE(cursor);
  EXPECT_FALSE(cursor->create_record(4));
  EXPECT_EQ(cursor->get_last_error(), KZ_PDB_ERR_DATABASE_NOT_OPEN_FOR_WRITING);
  EXPECT_TRUE(close(std::move(cursor)));
  // A rewrite would drop the gap and shorten the file, so equal bytes show that close wrote
  // nothing.
  EXPECT_EQ(read_bytes(file()), before);
}

#ifndef _WIN32
TEST_F(PdbFileTest, WriterExcludesOtherOpens) {
  auto writer = create_db();
  EXPECT_FALSE(open(scratch.path("Test"), 0, 0, kReadWrite));
  EXPECT_FALSE(open(scratch.path("Test"), 0, 0, KZ_PDB_OPEN_MODE_READ));
  ASSERT_TRUE(close(std::move(writer)));
  auto reader = open(scratch.path("Test"), 0, 0, KZ_PDB_OPEN_MODE_READ);
  ASSERT_TRUE(reader);
  // This second reader is a temporary and is gone at once; the refusal below comes from the first
  // one.
  EXPECT_TRUE(open(scratch.path("Test"), 0, 0, KZ_PDB_OPEN_MODE_READ)) << "readers share";
  EXPECT_FALSE(open(scratch.path("Test"), 0, 0, kReadWrite));
}
#endif

// The count is 16 bits in the file: one more record is refused and nothing is lost.
TEST_F(PdbFileTest, HoldsAtMost65535Records) {
  auto cursor = create_db();
  add_records(*cursor, static_cast<int>(kMaxRecords), 1);
  ASSERT_TRUE(cursor->create_record(1));
  // The limit is met at update_record, not at create_record, and the refused record stays pending
  // until it is cancelled.
  EXPECT_FALSE(cursor->update_record());
  EXPECT_EQ(cursor->get_last_error(), KZ_PDB_ERR_INDEX_OUT_OF_RANGE);
  EXPECT_EQ(cursor->record_state(), RecordState::New) << "the new record is still there to cancel";
  EXPECT_TRUE(cursor->cancel_record_edit());
  EXPECT_EQ(cursor->record_count(), kMaxRecords);
  ASSERT_TRUE(close(std::move(cursor)));
  cursor = open(scratch.path("Test"), 0, 0, KZ_PDB_OPEN_MODE_READ);
  ASSERT_TRUE(cursor);
  EXPECT_EQ(cursor->record_count(), kMaxRecords);
  EXPECT_TRUE(cursor->goto_index(kMaxRecords - 1));
  // Unique ids count up from 1, so the last of 65535 records has id 65535.
  EXPECT_EQ(cursor->dbase_record_get_unique_id(), kMaxRecords);
}

size_t files_in(const std::filesystem::path& folder) {
  return static_cast<size_t>(
      std::distance(std::filesystem::directory_iterator(folder), std::filesystem::directory_iterator()));
}

// A save that fails at any step, or whose process dies there, leaves the old
// database whole in the file, as any reader sees it at once, and says why; it
// answers true only when the new one is in the file. What a dead save left beside
// the database is taken up by the next save.
TEST_F(PdbFileTest, InterruptedSaveLeavesTheOldOrTheNewDatabase) {
  auto cursor = create_db();
  ASSERT_TRUE(cursor->create_table("T", "name string, n long"));
  add_records(*cursor, 3);
  ASSERT_TRUE(close(std::move(cursor)));
  const std::vector<uint8_t> original = read_bytes(file());
  // Hands back the edited cursor unsaved. The save happens when the caller closes it, which leaves
  // room to arm a fault in between.
  auto change = [&]() {
    auto changed = open(scratch.path("Test"), 0, 0, kReadWrite);
    EXPECT_TRUE(changed);
    EXPECT_TRUE(changed->create_record_by_schema());
    EXPECT_TRUE(changed->write_field(0, -1, text_value("one more, and longer than the rest")));
    EXPECT_TRUE(changed->update_record());
    return changed;
  };
  FaultInjectingFileSystem faults;
  std::vector<uint8_t> saved;
  int total_steps = 0;
  {
    ScopedFileSystem guard(faults);
    // Steps are numbered from 1, so 0 makes none fail and this run only counts them.
    faults.reset(0, false);
    ASSERT_TRUE(close(change()));
    total_steps = faults.steps;
    saved = read_bytes(file());
  }
  // If the change left the same bytes, a failed save could not be told from a finished one.
  ASSERT_NE(saved, original);
  ASSERT_EQ(total_steps, 4) << "make the replacement, write it, flush it, put it in place";
  for (bool dies : {false, true}) {
    for (int failing = 1; failing <= total_steps; ++failing) {
      SCOPED_TRACE(::testing::Message() << (dies ? "dies at" : "fails at") << " step " << failing);
      write_bytes(file(), original);
      bool closed = false;
      int32_t error = 0;
      {
        ScopedFileSystem guard(faults);
        auto changed = change();
        // Armed after the edit, so that the count starts with the save and step 1 is making the
        // replacement.
        faults.reset(failing, dies);
        closed = close(std::move(changed), &error);
      }
      EXPECT_FALSE(closed);
      EXPECT_EQ(read_bytes(file()), original) << "before anyone opens it again";
      // A save that fails still runs and must remove its replacement; one that dies cannot, so
      // there a second file is allowed.
      if (!dies) {
        EXPECT_EQ(error, KZ_PDB_ERR_MEM) << "the injected failure is a full disk";
        EXPECT_EQ(files_in(scratch.folder()), 1u) << "the replacement is gone";
      }
      EXPECT_LE(files_in(scratch.folder()), 2u);
      // The next save, on a working disk, takes up what the dead one left.
      EXPECT_TRUE(close(change()));
      EXPECT_EQ(files_in(scratch.folder()), 1u);
    }
  }
}

}  // namespace
}  // namespace kz::pdb::testing
