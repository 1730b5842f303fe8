// The database dump on real files made elsewhere, on small databases built byte by
// byte here (typed fields, sort blocks, record flags, resources), and on damaged
// files, which are refused with a reason before anything is printed.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "storage/big_endian.h"
#include "tools/pdbdump/pdb_dump.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

// A refused dump only records a failure here, because EXPECT_TRUE doesn't stop the test. The text
// printed so far is still returned, so the checks on its lines fail as well and show what was
// missing.
std::string dump_text(const Bytes& bytes, const kz::pdbdump::Options& options = {}) {
  std::ostringstream out;
  std::string error;
  EXPECT_TRUE(kz::pdbdump::dump(bytes.data(), bytes.size(), options, out, error)) << error;
  return out.str();
}

// Each wanted line must equal a whole printed line, leading blanks included. Order, repeats and
// additional printed lines are not checked, so a test lists just the lines it cares about.
void expect_lines(const std::string& text, const std::vector<std::string>& lines, const std::string& label) {
  std::istringstream in(text);
  std::vector<std::string> printed;
  for (std::string line; std::getline(in, line);) printed.push_back(line);
  for (const std::string& line : lines)
    EXPECT_NE(printed.end(), std::find(printed.begin(), printed.end(), line))
        << label << ": no line \"" << line << "\" in\n"
        << text;
}

// A database laid out as the format says: header, list, gap, blocks, records.
struct Database {
  std::string name = "Test";
  uint16_t attributes = 0;
  // An empty block is left out of the file, and its offset in the header stays zero.
  Bytes app_info, sort_info;
  struct Record {
    Bytes data;
    // The low four bits hold the category and the high bits are flags: 0x13 is category 3 with the
    // secret flag 0x10.
    uint8_t attributes = 0;
    // Only the low 24 bits reach the file, since a list entry has three bytes for the id.
    uint32_t id = 0;
  };
  std::vector<Record> records;

  Bytes bytes() const {
    // The header starts as zeros, so fields not set below read as zero. The name is copied without
    // a terminator and relies on these zeros to end it, so it must stay under 32 characters: the
    // attributes begin at byte 32.
    Bytes out(78);
    std::memcpy(out.data(), name.data(), name.size());
    kz::store_u16(&out[32], attributes);
    kz::store_u32(&out[36], 2082844800);  // created 1970-01-01
    kz::store_u32(&out[60], 0x44415441);  // "DATA"
    kz::store_u32(&out[64], 0x74657374);  // "test"
    kz::store_u16(&out[76], static_cast<uint16_t>(records.size()));
    // This is the offset of the first byte after the list: 94 for two records (78 + 16), 80 for
    // none (78 and the two-byte gap). From here it moves forward by the size of each part, so the
    // parts must be written below in the order they are counted here.
    size_t at = 78 + 8 * records.size() + (records.empty() ? 2 : 0);
    if (!app_info.empty()) kz::store_u32(&out[52], static_cast<uint32_t>(at));
    at += app_info.size();
    if (!sort_info.empty()) kz::store_u32(&out[56], static_cast<uint32_t>(at));
    at += sort_info.size();
    for (const Record& record : records) {
      // An entry is a four-byte offset, one attribute byte and a three-byte id. It holds no
      // length, so a record's size shows only in where the next one starts or the file ends.
      Bytes entry(8);
      kz::store_u32(&entry[0], static_cast<uint32_t>(at));
      entry[4] = record.attributes;
      kz::store_u24(&entry[5], record.id);
      out.insert(out.end(), entry.begin(), entry.end());
      at += record.data.size();
    }
    // These are the two gap bytes already counted in the first offset; without them the blocks of
    // an empty database would sit two bytes before their stated place.
    if (records.empty()) out.resize(out.size() + 2);
    out.insert(out.end(), app_info.begin(), app_info.end());
    out.insert(out.end(), sort_info.begin(), sort_info.end());
    for (const Record& record : records) out.insert(out.end(), record.data.begin(), record.data.end());
    return out;
  }
};

// No terminating zero is added; callers push one where a string has to end before the next field.
Bytes text_bytes(const std::string& text) { return Bytes(text.begin(), text.end()); }

// The two vectors must be different objects, since inserting a vector's own range into itself is
// undefined.
void append(Bytes& bytes, const Bytes& more) { bytes.insert(bytes.end(), more.begin(), more.end()); }

// The type argument sets the width, so callers name it: big_endian<uint16_t>(5) gives the bytes 00
// 05, while a plain 5 would take the width of int.
template <typename T>
Bytes big_endian(T value, size_t size = sizeof(T)) {
  Bytes out(size);
  kz::store_big_endian(out.data(), value, size);
  return out;
}

// A category block naming category 0 and 3, then a schema of the given fields.
Bytes app_info_with_schema(const std::vector<std::pair<std::string, uint16_t>>& fields) {
  // The 276 bytes are two leading bytes, 16 names of 16 bytes, 16 one-byte ids from offset 258,
  // the last id at 274 and one byte of padding. Names shorter than 16 are ended by the zeros
  // already there.
  Bytes block(276);
  std::memcpy(&block[2], "Unfiled", 7);
  std::memcpy(&block[2 + 16 * 3], "Work", 4);
  block[2 + 16 * 16 + 3] = 7;   // category 3's id
  block[2 + 16 * 16 + 16] = 9;  // last id
  Bytes schema = text_bytes("QUORVEX2");
  schema.resize(24);
  // Names start after the 24-byte schema header and six bytes for each field. Nine fields put them
  // at 78, and "PEOPLE" with its zero takes seven bytes, so the first field's name is at 85.
  uint16_t names = static_cast<uint16_t>(24 + 6 * fields.size());
  kz::store_u16(&schema[14], names);
  kz::store_u16(&schema[16], static_cast<uint16_t>(fields.size()));
  Bytes name_area = text_bytes("PEOPLE");
  name_area.push_back(0);
  for (const auto& [name, type] : fields) {
    // The offset counts from the start of the schema, not of the block, and is taken before the
    // name is appended, while the end of the name area is still where this name will begin.
    append(schema, big_endian<uint16_t>(static_cast<uint16_t>(names + name_area.size())));
    append(schema, big_endian<uint16_t>(type));
    append(schema, big_endian<uint16_t>(0));
    append(name_area, text_bytes(name));
    name_area.push_back(0);
  }
  append(schema, name_area);
  // The total size goes in last because it is known only once the names are attached.
  kz::store_u16(&schema[12], static_cast<uint16_t>(schema.size()));
  append(block, schema);
  return block;
}

// The block is 24 bytes long with the field number at offset 18. Its size counts towards the
// record offsets that the schema test expects.
Bytes sort_block(uint16_t field) {
  Bytes block = text_bytes("SORT");
  block.resize(16);
  append(block, big_endian<uint16_t>(1));
  append(block, big_endian<uint16_t>(field));
  block.resize(block.size() + 4);
  return block;
}

// The expected offsets follow from the layout: the list ends at 94, the application-info block
// takes 408 bytes (276 and a 132-byte schema) and the sort block 24, so record 0 is at 526, or
// 0x20E. Its 36 bytes put record 1 at 562, or 0x232. Changing a field name's length moves both.
TEST(PdbDump, TypedFieldsUnderTheFilesOwnSchema) {
  Database database;
  database.app_info = app_info_with_schema({{"name", 5},
                                            {"age", 2},
                                            {"born", 7},
                                            {"rate", 8},
                                            {"ok", 6},
                                            {"price", 9},
                                            {"weight", 4},
                                            {"level", 1},
                                            {"count", 3}});
  database.sort_info = sort_block(1);
  // Values follow one another in schema order with no padding, so each append must match the type
  // of the field at the same position.
  Bytes record = text_bytes("Ann");
  record.push_back(0);
  append(record, big_endian<uint16_t>(0xFFFB));                   // -5
  append(record, big_endian<uint32_t>(2082844800 + 86400 + 61));  // 1970-01-02 00:01:01
  append(record, big_endian<uint64_t>(0x4004000000000000));       // 2.5
  record.push_back(255);
  // Currency is a 64-bit integer counting ten-thousandths, so -123456 prints as -12.3456.
  append(record, big_endian<uint64_t>(static_cast<uint64_t>(-123456)));  // -12.3456
  append(record, big_endian<uint32_t>(0x3FC00000));                      // 1.5
  // A byte above 127 shows that this type prints unsigned, as 200 and not -56.
  record.push_back(200);
  // The lowest 32-bit value shows that a long is read as signed.
  append(record, big_endian<uint32_t>(0x80000000));
  database.records.push_back({record, 0x13, 0x000102});
  database.records.push_back({text_bytes("Bo"), 0x80 | 0x40, 0x000103});  // ends inside the name

  std::string text = dump_text(database.bytes());
  expect_lines(text,
               {"name: \"Test\"",
                "type: \"DATA\"",
                "creator: \"test\"",
                "records: 2",
                "created: 1970-01-01 00:00:00 (2082844800)",
                "engine: reads it",
                "  category 0: \"Unfiled\" id 0",
                "  category 3: \"Work\" id 7",
                "  last category id: 9",
                "  schema \"PEOPLE\"",
                "  field 0 \"name\": String (variable)",
                "  field 8 \"count\": Long",
                "  sorted by field 1",
                "record 0: 36 bytes at 0x0000020E, category 3, unique id 0x000102, secret",
                "  field 0 \"name\": \"Ann\"",
                "  field 1 \"age\": -5",
                "  field 2 \"born\": 1970-01-02 00:01:01 (2082931261)",
                "  field 3 \"rate\": 2.5",
                "  field 4 \"ok\": true",
                "  field 5 \"price\": -12.3456",
                "  field 6 \"weight\": 1.5",
                "  field 7 \"level\": 200",
                "  field 8 \"count\": -2147483648",
                "record 1: 2 bytes at 0x00000232, category 0, unique id 0x000103, dirty deleted",
                "  field 0 \"name\": \"Bo\"",
                "  field 1 \"age\": (past the end of the record)"},
               "schema");
}

TEST(PdbDump, SchemaGivenOnTheCommandLine) {
  Database database;
  Bytes record = big_endian<uint32_t>(7);
  // The string has no terminator and ends with the record. Its quote and line feed must come out
  // escaped, or the field would spread over two printed lines.
  append(record, text_bytes("x\"\n"));
  database.records.push_back({record, 0, 1});
  kz::pdbdump::Options options;
  std::string error;
  // One definition covers a comma between pairs, a quoted name with a blank in it and a type in
  // capitals.
  options.schema = kz::pdbdump::parse_schema_definition("id long, \"the text\" STRING", error);
  ASSERT_TRUE(options.schema) << error;
  options.hex = false;
  std::string text = dump_text(database.bytes(), options);
  expect_lines(text, {"  field 0 \"id\": 7", "  field 1 \"the text\": \"x\\\"\\x0A\""}, "command-line schema");
  EXPECT_EQ(std::string::npos, text.find("    0000 ")) << "no hex with --no-hex";

  struct Case {
    const char* definition;
    const char* error;
  } cases[] = {
      {"", "pairs of a field name and a type"},
      {"name string age", "pairs of a field name and a type"},
      {"name text", "unknown field type \"text\""},
  };
  for (const Case& c : cases) {
    std::string message;
    EXPECT_FALSE(kz::pdbdump::parse_schema_definition(c.definition, message)) << c.definition;
    EXPECT_NE(std::string::npos, message.find(c.error)) << c.definition << ": " << message;
  }
}

TEST(PdbDump, HexOfBlocksAndRecordsAndResources) {
  Database plain;
  // Seventeen bytes fill one hex row of 16 and leave one byte for a second, which shows the
  // padding before the text column.
  plain.app_info = text_bytes("ABCDEFGHIJKLMNOPQ");  // too short for categories
  plain.records.push_back({{0x00, 0x41, 0x7F}, 0, 5});
  std::string text = dump_text(plain.bytes());
  expect_lines(text,
               {"app-info: 17 bytes at 0x00000056", "  no category block (it takes 276 bytes)",
                "    0000  41 42 43 44 45 46 47 48 49 4A 4B 4C 4D 4E 4F 50  |ABCDEFGHIJKLMNOP|",
                "    0010  51                                               |Q|",
                "    0000  00 41 7F                                         |.A.|"},
               "hex");

  // A resource database lists type, id and offset in 10-byte entries.
  Bytes resources(78);
  std::memcpy(resources.data(), "Code", 4);
  kz::store_u16(&resources[32], 1);
  kz::store_u16(&resources[76], 2);
  for (int i = 0; i < 2; ++i) {
    append(resources, text_bytes("code"));
    append(resources, big_endian<uint16_t>(static_cast<uint16_t>(i + 1)));
    // The data starts at 98, after the 78-byte header and two 10-byte entries, so the resources
    // are at 98 (0x62) and 101 (0x65).
    append(resources, big_endian<uint32_t>(static_cast<uint32_t>(98 + 3 * i)));
  }
  append(resources, text_bytes("abcdef"));
  text = dump_text(resources);
  expect_lines(text,
               {"attributes: 0x0001 resource", "resources: 2", "resource 0: type \"code\" id 1, 3 bytes at 0x00000062",
                "resource 1: type \"code\" id 2, 3 bytes at 0x00000065"},
               "resources");
}

TEST(PdbDump, DamagedFilesAreRefusedBeforeAnythingIsPrinted) {
  Database two;
  two.app_info = Bytes(10, 1);
  two.records = {{{1, 2, 3}, 0, 1}, {{4, 5}, 0, 2}};
  // The undamaged file has its list up to 94, the application-info block at 94, records at 104 and
  // 107, and its end at 109. The offsets written by the cases below are wrong against these
  // numbers.
  const Bytes good = two.bytes();
  struct Case {
    const char* label;
    Bytes bytes;
    const char* error;
  };
  // Each case changes its own copy, so it carries a single fault and the reason given can come
  // from that alone.
  auto damaged = [&](auto change) {
    Bytes bytes = good;
    change(bytes);
    return bytes;
  };
  // Entry 0's offset is at byte 78 and entry 1's at 86. Offset 80 falls inside the list, 100 comes
  // before record 0 at 104, and a sort-info offset of 90 lies before the application-info block at
  // 94.
  Case cases[] = {
      {"shorter than a header", Bytes(40), "40 bytes: a database header takes 78"},
      {"list past the end", damaged([](Bytes& b) { kz::store_u16(&b[76], 500); }), "the list of 500 records runs past"},
      {"record inside the list", damaged([](Bytes& b) { kz::store_u32(&b[78], 80); }), "entry 0 starts at 0x00000050"},
      {"record past the end", damaged([](Bytes& b) { kz::store_u32(&b[86], 0x10000); }),
       "entry 1 starts at 0x00010000"},
      {"records out of order", damaged([](Bytes& b) { kz::store_u32(&b[86], 100); }), "before entry 0"},
      {"app-info past the records", damaged([](Bytes& b) { kz::store_u32(&b[52], 0x70); }),
       "the application-info block at 0x00000070"},
      {"sort-info before app-info", damaged([](Bytes& b) { kz::store_u32(&b[56], 90); }),
       "the application-info block at 0x0000005E"},
  };
  for (const Case& c : cases) {
    std::ostringstream out;
    std::string error;
    EXPECT_FALSE(kz::pdbdump::dump(c.bytes.data(), c.bytes.size(), {}, out, error)) << c.label;
    EXPECT_NE(std::string::npos, error.find(c.error)) << c.label << ": " << error;
    // The output must be empty, not merely cut short: a caller never gets half a dump of a refused
    // file.
    EXPECT_EQ("", out.str()) << c.label;
  }
}

TEST(PdbDump, PalmDates) {
  // Seconds count from 1904 as an unsigned 32-bit number. Day 59 is 29 February because 1904 is a
  // leap year, and the last two values would turn negative if read as signed.
  struct Case {
    uint32_t seconds;
    const char* text;
  } cases[] = {
      {0, "1904-01-01 00:00:00"},           {59 * 86400, "1904-02-29 00:00:00"},  {2082844800, "1970-01-01 00:00:00"},
      {3027625694u, "1999-12-09 23:08:14"}, {0xFFFFFFFFu, "2040-02-06 06:28:15"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.text, kz::pdbdump::palm_date(c.seconds)) << c.seconds;
}

// Files made by other software, with what their list of contents says about them.
TEST(PdbDump, RealDatabases) {
  const char* source = std::getenv("KZ_SOURCE_DIR");
  fs::path folder;
  // Both places are tried and the later one wins if both exist. With KZ_SOURCE_DIR unset the
  // folder stays empty and the test is skipped.
  for (const char* up : {"..", "../.."})
    if (source && fs::is_directory(fs::path(source) / up / "shared" / "testdata" / "pdb"))
      folder = fs::path(source) / up / "shared" / "testdata" / "pdb";
  if (folder.empty()) GTEST_SKIP() << "../shared/testdata/pdb is absent: real databases are not dumped";
  struct Case {
    const char* file;
    std::vector<std::string> lines;
  } cases[] = {
      {"palm-pdb__MemoDB.pdb",
       {"name: \"MemoDB\"", "type: \"DATA\"", "creator: \"memo\"", "records: 5", "app-info: 282 bytes at 0x00000078",
        "unique-id seed: 0x904C0000", "  category 1: \"Business\" id 1"}},
      {"palm-pdb__ToDoDB.pdb", {"creator: \"todo\"", "records: 3", "app-info: 282 bytes at 0x00000068"}},
      {"palm-pdb__DatebookDB.pdb", {"creator: \"date\"", "records: 3", "app-info: 280 bytes at 0x00000068"}},
      {"palm-pdb__AddressDB-LifeDrive.pdb", {"creator: \"addr\"", "records: 2", "app-info: 638 bytes at 0x00000060"}},
      {"palm-pdb__AddressDB-Palm_V-JP.pdb", {"records: 1", "app-info: 638 bytes at 0x00000058"}},
      {"palm-pdb__ExpenseDB.pdb", {"creator: \"exps\"", "records: 0", "app-info: 392 bytes at 0x00000050"}},
      {"palm-pdb__OnBoardHeaderV40.pdb",
       {"name: \"OnBoardHeader.h\"", "type: \"TEXt\"", "creator: \"REAd\"", "records: 13", "app-info: none",
        "record 0: 16 bytes at 0x000000B6, category 0, unique id 0x6F8000, dirty"}},
      {"jpilot__MemoDB.pdb", {"records: 0", "app-info: 282 bytes at 0x00000050"}},
      {"jpilot__AddressDB.pdb", {"records: 0", "app-info: 638 bytes at 0x00000050"}},
      {"jpilot__ContactsDB-PAdd.pdb", {"creator: \"PAdd\"", "version: 1", "app-info: 1092 bytes at 0x00000050"}},
  };
  for (const Case& c : cases) {
    // Binary mode matters on Windows, where text mode would change line ends and stop at a 0x1A
    // byte, shifting offsets.
    std::ifstream in(folder / c.file, std::ios::binary);
    ASSERT_TRUE(in) << c.file;
    // The additional parentheses around the first argument keep this from being parsed as a
    // function declaration.
    Bytes bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    expect_lines(dump_text(bytes), c.lines, c.file);
  }
}

}  // namespace
