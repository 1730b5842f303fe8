// Real databases made by other software open, read back exactly and survive an
// unchanged save.
#include <gtest/gtest.h>

#include "storage/big_endian.h"
#include "tests/storage/pdb/pdb_test_support.h"

namespace kz::pdb::testing {
namespace {

// Opens real databases, checks what the cursor shows against a second, simple reading of the same
// bytes, saves them unchanged and compares again. expected_from is that second reading: it shares
// only the header decoding and the integer loaders with the engine, and it serves for both the
// source file and the saved one. The work is done on a copy in a scratch folder, so the shared
// files are not written to. Without a test data folder the list is empty and the test is skipped.
std::vector<std::filesystem::path> real_databases() {
  std::vector<std::filesystem::path> files;
  std::filesystem::path folder = shared_testdata("pdb");
  if (folder.empty()) return files;
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    if (entry.path().extension() == ".pdb") files.push_back(entry.path());
  std::sort(files.begin(), files.end());
  return files;
}

// What the file says, read by hand from its bytes.
struct Expected {
  PdbHeader header;
  std::vector<uint8_t> app_info;
  std::vector<RawRecord> records;
};

Expected expected_from(const std::vector<uint8_t>& bytes) {
  Expected expected;
  expected.header = PdbHeader::decode(bytes.data());
  size_t count = expected.header.record_count;
  std::vector<size_t> offsets;
  for (size_t i = 0; i < count; ++i) {
    // A list entry is 8 bytes: a 4-byte offset, one byte of attributes and a 3-byte unique id.
    const uint8_t* entry = bytes.data() + 78 + 8 * i;
    offsets.push_back(load_u32(entry));
    expected.records.push_back({entry[4], load_u24(entry + 5), {}});
  }
  // The file stores no record lengths, so the offsets are collected first: a record ends where the
  // next begins, and the last one at the end of the file. Offsets 412 and 416 in a 420-byte file
  // give two records of 4 bytes.
  for (size_t i = 0; i < count; ++i) {
    size_t end = i + 1 < count ? offsets[i + 1] : bytes.size();
    expected.records[i].data.assign(bytes.begin() + offsets[i], bytes.begin() + end);
  }
  if (expected.header.app_info_offset) {
    // The app-info block has no stored length either. It runs to the next thing present: the sort
    // block, else the first record, else the end of the file.
    size_t end = expected.header.sort_info_offset ? expected.header.sort_info_offset
                 : count                          ? offsets[0]
                                                  : bytes.size();
    expected.app_info.assign(bytes.begin() + expected.header.app_info_offset, bytes.begin() + end);
  }
  return expected;
}

void expect_reads_back(TableCursor& cursor, const Expected& expected) {
  ASSERT_EQ(cursor.record_count(), expected.records.size());
  uint16_t attributes = 0;
  cursor.get_database_attributes(attributes);
  EXPECT_EQ(attributes, expected.header.attributes);
  for (size_t i = 0; i < expected.records.size(); ++i) {
    uint8_t record_attributes = 0;
    ASSERT_TRUE(cursor.record_attributes_at(static_cast<int64_t>(i), record_attributes));
    EXPECT_EQ(record_attributes, expected.records[i].attributes) << i;
    ASSERT_TRUE(cursor.goto_index(static_cast<int64_t>(i))) << i;
    EXPECT_EQ(cursor.dbase_record_get_unique_id(), expected.records[i].unique_id) << i;
    EXPECT_EQ(cursor.record_data()->bytes(), expected.records[i].data) << i;
  }
  // A block shorter than 276 bytes has no full category table, and the names are then not checked.
  for (int32_t category = 0; category < 16 && expected.app_info.size() >= 276; ++category) {
    std::string name;
    ASSERT_TRUE(cursor.get_category_name(category, name));
    // Names are 16-byte fields from byte 2 on, so category 5 starts at 2 + 80 = 82. Copying all 16
    // bytes first lets c_str() below stop at the first zero, or after 16 characters if there is
    // none.
    std::string stored(reinterpret_cast<const char*>(expected.app_info.data() + 2 + 16 * category), 16);
    EXPECT_EQ(name, stored.c_str());
  }
}

void expect_same_database(const std::vector<uint8_t>& saved, const Expected& expected) {
  // Parsing the saved file anew compares contents and not positions, since blocks move when a gap
  // after the list is dropped.
  Expected got = expected_from(saved);
  EXPECT_EQ(got.header.name, expected.header.name);
  // The list needs members of one type; attributes and version are of another and are compared
  // separately below.
  for (auto field :
       {&PdbHeader::creation_date, &PdbHeader::modification_date, &PdbHeader::backup_date,
        &PdbHeader::modification_number, &PdbHeader::type, &PdbHeader::creator, &PdbHeader::unique_id_seed})
    EXPECT_EQ(got.header.*field, expected.header.*field);
  EXPECT_EQ(got.header.attributes, expected.header.attributes);
  EXPECT_EQ(got.header.version, expected.header.version);
  EXPECT_EQ(got.app_info, expected.app_info);
  ASSERT_EQ(got.records.size(), expected.records.size());
  for (size_t i = 0; i < got.records.size(); ++i) {
    EXPECT_EQ(got.records[i].attributes, expected.records[i].attributes) << i;
    EXPECT_EQ(got.records[i].unique_id, expected.records[i].unique_id) << i;
    EXPECT_EQ(got.records[i].data, expected.records[i].data) << i;
  }
}

TEST(PdbRealFilesTest, OpenReadAndSaveUnchanged) {
  std::vector<std::filesystem::path> files = real_databases();
  if (files.empty()) GTEST_SKIP() << "no real databases in ../shared/testdata/pdb";
  for (const auto& source : files) {
    SCOPED_TRACE(source.filename().string());
    std::vector<uint8_t> bytes = read_bytes(source.string());
    Expected expected = expected_from(bytes);
    ScratchFolder scratch;
    // An open is refused when the header name differs from the file name, so the copy is named
    // after its header and not after the source file.
    std::string name = expected.header.name_text();
    write_bytes(scratch.path(name + ".pdb"), bytes);
    // Without the two show flags, deleted and secret records would be left out and the count would
    // fall short of the list.
    auto cursor = open(scratch.path(name), 0, 0,
                       KZ_PDB_OPEN_MODE_READ_WRITE | KZ_PDB_OPEN_MODE_SHOW_DELETED | KZ_PDB_OPEN_MODE_SHOW_SECRET);
    ASSERT_TRUE(cursor);
    expect_reads_back(*cursor, expected);
    ASSERT_TRUE(close(std::move(cursor)));
    std::vector<uint8_t> saved = read_bytes(scratch.path(name + ".pdb"));
    expect_same_database(saved, expected);
    // Without the junk some writers leave after the list, the save is the file itself.
    if (expected.records.empty() || load_u32(bytes.data() + 78) == 78 + 8 * expected.records.size()) {
      // Reached when there are no records, or when the first one starts right behind the list, at
      // 94 for two records. An app-info block in between also moves that offset, so such files get
      // only the comparison by content above.
      EXPECT_EQ(saved, bytes);
    }
  }
}

}  // namespace
}  // namespace kz::pdb::testing
