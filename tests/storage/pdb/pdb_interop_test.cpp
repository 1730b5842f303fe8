// Files written by an independent implementation (the npm package palm-pdb)
// open here intact, and files written here parse there identically.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <sstream>

#include "storage/pdb/pdb_file.h"
#include "tests/storage/pdb/pdb_test_support.h"

namespace kz::pdb::testing {
namespace {

// Checks the engine's file format against palm-pdb, which pdb_tool.js runs under node, in both
// directions. Each side describes a file as the same plain text, engine_dump here and the tool's
// dump command there, and the tests compare the two texts whole, so a single differing field or
// byte fails. SetUp finds or installs the package and skips the test when it cannot; run_tool
// starts the tool and returns what it printed.
std::string hex(const uint8_t* data, size_t size) {
  static const char kDigits[] = "0123456789abcdef";
  std::string text;
  for (size_t i = 0; i < size; ++i) {
    text += kDigits[data[i] >> 4];
    text += kDigits[data[i] & 15];
  }
  return text;
}

// A block that is not there prints as nothing, so its line ends after the equals sign.
std::string hex(const std::unique_ptr<Chunk>& chunk) { return chunk ? hex(chunk->data(), chunk->size()) : ""; }
std::string hex(const RecordBytes& record) { return hex(record.data(), record.size()); }

// The first letter is in the highest byte: 0x44415441 gives DATA.
std::string four_chars(uint32_t code) {
  return {static_cast<char>(code >> 24), static_cast<char>(code >> 16), static_cast<char>(code >> 8),
          static_cast<char>(code)};
}

// The same lines pdb_tool.js prints, from this engine's reading of the file.
std::string engine_dump(const std::vector<uint8_t>& bytes) {
  std::unique_ptr<PdbFile> file = PdbFile::parse(bytes.data(), bytes.size());
  if (!file) return "unreadable";
  const PdbHeader& h = file->header;
  std::ostringstream out;
  // The labels and their order are part of the comparison, so a change here needs the same change
  // in pdb_tool.js.
  out << "name=" << h.name_text() << "\nattributes=" << h.attributes << "\nversion=" << h.version
      << "\ncreationDate=" << h.creation_date << "\nmodificationDate=" << h.modification_date
      << "\nlastBackupDate=" << h.backup_date << "\nmodificationNumber=" << h.modification_number
      << "\ntype=" << four_chars(h.type) << "\ncreator=" << four_chars(h.creator)
      << "\nuniqueIdSeed=" << h.unique_id_seed << "\nappInfo=" << hex(file->app_info)
      << "\nsortInfo=" << hex(file->sort_info) << "\n";
  for (const auto& record : file->records)
    out << "record " << int(record.attributes) << " " << record.unique_id << " " << hex(record.data) << "\n";
  return out.str();
}

class PdbInteropTest : public ::testing::Test {
 protected:
  void SetUp() override {
#ifdef _WIN32
    GTEST_SKIP() << "the interoperability check runs in the native build";
#else
    const char* source = std::getenv("KZ_SOURCE_DIR");
    if (!source) GTEST_SKIP() << "KZ_SOURCE_DIR is not set";
    tool_folder_ = std::string(source) + "/tests/storage/pdb/interop";
    if (!std::filesystem::exists(tool_folder_ + "/node_modules/palm-pdb")) {
      if (std::system("command -v npm >/dev/null 2>&1 && command -v node >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "npm and node are not available: palm-pdb interoperability not checked";
      // Runs only while the package folder is missing. npm ci, which needs a matching lock file,
      // is tried first and npm install second.
      std::string install = "cd '" + tool_folder_ +
                            "' && (npm ci --no-audit --no-fund >/dev/null 2>&1 || "
                            "npm install --no-audit --no-fund >/dev/null 2>&1)";
      // An exit status of 0 is not enough: the package folder must be there as well.
      if (std::system(install.c_str()) != 0 || !std::filesystem::exists(tool_folder_ + "/node_modules/palm-pdb"))
        GTEST_SKIP() << "npm could not install palm-pdb: interoperability not checked";
    }
#endif
  }

  std::string run_tool(const std::string& command, const std::string& file) {
    std::string line = "node '" + tool_folder_ + "/pdb_tool.js' " + command + " '" + file + "'";
    std::string output;
    FILE* pipe = popen(line.c_str(), "r");
    if (!pipe) return output;
    char buffer[4096];
    size_t got;
    while ((got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, got);
    // pclose waits for the tool to end, so a file it writes is complete when run_tool returns. A
    // nonzero exit fails the test, but the text read is still returned.
    EXPECT_EQ(pclose(pipe), 0) << line;
    return output;
  }

  std::string tool_folder_;
  ScratchFolder scratch;
};

TEST_F(PdbInteropTest, FilesWrittenThereOpenHereIntact) {
  std::string path = scratch.path("Interop.pdb");
  run_tool("write", path);
  std::string theirs = run_tool("dump", path);
  ASSERT_NE(theirs, "");
  EXPECT_EQ(engine_dump(read_bytes(path)), theirs);
  auto cursor = open(scratch.path("Interop"), 0, 0,
                     KZ_PDB_OPEN_MODE_READ_WRITE | KZ_PDB_OPEN_MODE_SHOW_DELETED | KZ_PDB_OPEN_MODE_SHOW_SECRET);
  ASSERT_TRUE(cursor);
  ASSERT_EQ(cursor->record_count(), 3u);
  std::string category;
  ASSERT_TRUE(cursor->get_category_name(1, category));
  EXPECT_EQ(category, "Business");
  ASSERT_TRUE(cursor->goto_index(1));
  EXPECT_EQ(cursor->dbase_record_get_unique_id(), 1u);
  // The 0 at the front and the 255 at the end show that the data is not handled as text.
  EXPECT_EQ(cursor->record_data()->bytes(), (std::vector<uint8_t>{0, 1, 2, 3, 255}));
  ASSERT_TRUE(close(std::move(cursor)));
  // The dump includes the modification date and number, so closing without an edit must leave
  // those alone too.
  EXPECT_EQ(run_tool("dump", path), theirs) << "an unchanged save keeps every field";
}

TEST_F(PdbInteropTest, FilesWrittenHereParseThereIdentically) {
  auto cursor = create(scratch.path("Here"), kTestType, kTestCreator, KZ_PDB_OPEN_MODE_READ_WRITE);
  ASSERT_TRUE(cursor->create_table("Stock", "item string, count long, price double"));
  ASSERT_TRUE(cursor->set_category_name(2, "Tools"));
  const char* items[] = {"saw", "Hammer", "drill", "anvil"};
  for (int i = 0; i < 4; ++i) {
    ASSERT_TRUE(cursor->create_record_by_schema());
    ASSERT_TRUE(cursor->write_field(0, -1, text_value(items[i])));
    // Gives -1, 999, 1999 and 2999, so a negative number is among them.
    ASSERT_TRUE(cursor->write_field(1, -1, long_value(i * 1000 - 1)));
    ASSERT_TRUE(cursor->write_field(2, -1, FieldValue::of_real(ValueType::Double, i / 3.0)));
    ASSERT_TRUE(cursor->update_record());
    ASSERT_TRUE(cursor->set_record_category(i % 3));
  }
  // The low four bits of a record's attributes hold its category, so this passes category 2 along
  // with the secret flag.
  ASSERT_TRUE(cursor->set_record_attributes(KZ_PDB_RECORD_SECRET | 2));
  ASSERT_TRUE(cursor->set_sort("item"));
  ASSERT_TRUE(cursor->move_first());
  ASSERT_TRUE(cursor->delete_record(KZ_PDB_DELETE_MODE_PALMDELETE));
  ASSERT_TRUE(close(std::move(cursor)));
  std::string path = scratch.path("Here.pdb");
  std::string ours = engine_dump(read_bytes(path));
  EXPECT_EQ(run_tool("dump", path), ours);
  // 534f5254 is SORT in hexadecimal ASCII. Finding it shows that the file has a sort block, so the
  // comparison above covered one and not just an empty line.
  EXPECT_NE(ours.find("sortInfo=534f5254"), std::string::npos) << ours;
}

}  // namespace
}  // namespace kz::pdb::testing
