// Records, fields, schemas, sorting, finding and categories through a cursor.
#include <gtest/gtest.h>

#include <cstring>
#include <map>

#include "tests/storage/pdb/pdb_test_support.h"

namespace kz::pdb::testing {
namespace {

constexpr uint32_t kReadWrite = KZ_PDB_OPEN_MODE_READ_WRITE;

class PdbCursorTest : public ::testing::Test {
 protected:
  // Runs before the test's body, so extra_mode must be set by then; tests that need another mode
  // make their own cursor.
  void SetUp() override {
    cursor = create(scratch.path("Test"), kTestType, kTestCreator, kReadWrite | extra_mode);
    ASSERT_TRUE(cursor);
  }
  // Leaves the cursor on the new record, which tests read straight after. The ASSERT macros return
  // from this helper only, so after a failure the test's own body goes on.
  void add(const std::vector<FieldValue>& fields) {
    ASSERT_TRUE(cursor->create_record_by_schema());
    for (size_t i = 0; i < fields.size(); ++i)
      ASSERT_TRUE(cursor->write_field(static_cast<int32_t>(i), -1, fields[i])) << cursor->get_last_error();
    ASSERT_TRUE(cursor->update_record());
  }
  FieldValue read(int32_t field, ValueType type) {
    FieldValue value = wanted(type);
    EXPECT_TRUE(cursor->get_field(field, -1, value)) << cursor->get_last_error();
    return value;
  }
  // The first field of every record, in list order, as text.
  std::vector<std::string> column(ValueType type) {
    // Walks by index, so hidden records are asked for too. The cursor ends on the last one, and a
    // test that needs another place must go there again.
    std::vector<std::string> values;
    for (uint32_t i = 0; i < cursor->record_count(); ++i) {
      EXPECT_TRUE(cursor->goto_index(i));
      FieldValue value = read(0, type);
      values.push_back(type == ValueType::String ? *value.text : std::to_string(value.integer));
    }
    return values;
  }
  void reopen(uint32_t mode = kReadWrite) {
    // Closing comes first and takes the cursor over, so what the new cursor sees has come through
    // the file. The two zeros still open a database made with kTestType and kTestCreator.
    ASSERT_TRUE(close(std::move(cursor)));
    cursor = open(scratch.path("Test"), 0, 0, mode);
    ASSERT_TRUE(cursor);
  }

  uint32_t extra_mode = 0;
  ScratchFolder scratch;
  std::unique_ptr<TableCursor> cursor;
};

// A variable string takes its characters and a closing zero, so age has no fixed place. It starts
// at 3 after "Al", at 20 after the 19 characters of "Alexander the Great", at 1 after an empty
// text and at 3 again after "Bo"; each write must carry the 42 along.
TEST_F(PdbCursorTest, GrowingVariableStringKeepsTheFollowingField) {
  ASSERT_TRUE(cursor->create_table("People", "name string, age long"));
  add({text_value("Al"), long_value(42)});
  ASSERT_TRUE(cursor->edit_record());
  ASSERT_TRUE(cursor->write_field(0, -1, text_value("Alexander the Great")));
  EXPECT_EQ(read(1, ValueType::Long).integer, 42);
  ASSERT_TRUE(cursor->write_field(0, -1, text_value("")));
  EXPECT_EQ(read(1, ValueType::Long).integer, 42) << "an empty text shrinks the record too";
  ASSERT_TRUE(cursor->write_field(0, -1, text_value("Bo")));
  ASSERT_TRUE(cursor->update_record());
  reopen();
  ASSERT_TRUE(cursor->move_first());
  EXPECT_EQ(*read(0, ValueType::String).text, "Bo");
  EXPECT_EQ(read(1, ValueType::Long).integer, 42);
  uint32_t size = 0;
  EXPECT_TRUE(cursor->record_size(size));
  EXPECT_EQ(size, 3u + 4u);
}

// The schema counts as complete when its last field gets a type. The refused calls before that
// leave it open, as the valid one for field 1 shows.
TEST_F(PdbCursorTest, FixedStringIsCutToItsLength) {
  ASSERT_TRUE(cursor->set_num_fields(2));
  EXPECT_FALSE(cursor->create_record_by_schema()) << "schema not complete yet";
  EXPECT_EQ(cursor->get_last_error(), KZ_PDB_ERR_NO_SCHEMA_DEFINED);
  ASSERT_TRUE(cursor->set_field_type(0, KZ_PDB_STRING_FIELD, 10));
  EXPECT_FALSE(cursor->set_field_type(2, KZ_PDB_LONG_FIELD, 0));
  EXPECT_EQ(cursor->get_last_error(), KZ_PDB_ERR_INVALID_FIELD_NUM);
  EXPECT_FALSE(cursor->set_field_type(1, 10, 0));
  EXPECT_EQ(cursor->get_last_error(), KZ_PDB_ERR_INVALID_FIELD_TYPE);
  ASSERT_TRUE(cursor->set_field_type(1, KZ_PDB_INTEGER_FIELD, 7));
  EXPECT_FALSE(cursor->set_field_type(1, KZ_PDB_LONG_FIELD, 0)) << "complete schemas are fixed";
  EXPECT_EQ(cursor->get_last_error(), KZ_PDB_ERR_INVALID_PARAM);
  add({text_value("abcdefghijklmnopqrst"), integer_value(-3)});
  // The length of 10 counts the closing zero: nine of the twenty letters stay and byte 9 is 0.
  EXPECT_EQ(*read(0, ValueType::String).text, "abcdefghi");
  EXPECT_EQ(read(1, ValueType::Integer).integer, -3);
  const std::vector<uint8_t>& bytes = cursor->record_data()->bytes();
  ASSERT_EQ(bytes.size(), 12u) << "10-byte string, then the integer (its length is ignored)";
  EXPECT_EQ(bytes[9], 0);
  FieldValue name = wanted(ValueType::String);
  // Adding a field's number to KZ_PDB_FIELD_NAME or KZ_PDB_FIELD_TYPE asks the schema, not the
  // record. A field typed without a name answers with its number as text.
  ASSERT_TRUE(cursor->get_field(KZ_PDB_FIELD_NAME + 1, -1, name));
  EXPECT_EQ(*name.text, "1");
  ASSERT_TRUE(cursor->get_field(KZ_PDB_FIELD_TYPE + 1, -1, name));
  EXPECT_EQ(*name.text, "Int");
}

TEST_F(PdbCursorTest, CreateTableTokenisesAndRestoresOnUnknownType) {
  // Commas, tabs and line breaks part the words as spaces do, quotes keep a space inside a name,
  // and type words ignore case.
  ASSERT_TRUE(cursor->create_table("T", "\"full name\" STRING,\tcount\nInteger"));
  EXPECT_EQ(cursor->get_num_fields(), 2);
  FieldValue name = wanted(ValueType::String);
  ASSERT_TRUE(cursor->get_field(KZ_PDB_FIELD_NAME, -1, name));
  EXPECT_EQ(*name.text, "full name");
  struct Case {
    const char* definition;
    int32_t error;
  };
  // In "a long b" the b has no type; in "a long b text" the first pair is good and the second is
  // not, so a half-good definition must not replace anything.
  for (const Case& c :
       {Case{"a long b", KZ_PDB_ERR_INVALID_PARAM}, Case{"a long b text", KZ_PDB_ERR_INVALID_FIELD_TYPE},
        Case{"", KZ_PDB_ERR_INVALID_PARAM}, Case{" , ", KZ_PDB_ERR_INVALID_PARAM}}) {
    EXPECT_FALSE(cursor->create_table("U", c.definition)) << c.definition;
    EXPECT_EQ(cursor->get_last_error(), c.error) << c.definition;
    EXPECT_EQ(cursor->get_num_fields(), 2) << "the previous schema stays";
  }
  ASSERT_TRUE(cursor->set_category_name(3, "Kept"));
  ASSERT_TRUE(cursor->create_table("V", "x double"));
  reopen();
  EXPECT_EQ(cursor->get_num_fields(), 1);
  std::string category;
  ASSERT_TRUE(cursor->get_category_name(3, category));
  EXPECT_EQ(category, "Kept");
}

// Reads convert only between integers of one width; everything else is a mismatch.
TEST_F(PdbCursorTest, ReadsConvertExactlyBetweenIntegerWidths) {
  // Fields are packed without padding: b is at 0, i at 1, l at 3 and d at 7, which the reads by
  // offset below rely on.
  ASSERT_TRUE(cursor->create_table("T", "b byte, i integer, l long, d date, f boolean, s single, c currency"));
  add({FieldValue::of_integer(ValueType::Byte, 200), integer_value(-2), long_value(-7),
       FieldValue::of_integer(ValueType::Date, 0xF0000000u), FieldValue::of_integer(ValueType::Boolean, 255),
       FieldValue::of_real(ValueType::Single, 1.5), FieldValue::of_integer(ValueType::Currency, -12345678901)});
  struct Case {
    int32_t field;
    ValueType type;
    bool ok;
    int64_t integer;
  };
  // Equal width keeps the bits but not the sign: the long -7 reads as the date 0xFFFFFFF9, and the
  // date 0xF0000000 as a negative long. Size alone is not enough, though: a single does not read
  // as a long, nor a currency as a double.
  const Case cases[] = {
      {0, ValueType::Byte, true, 200},
      {0, ValueType::Boolean, true, 200},
      {0, ValueType::Integer, false, 0},
      {1, ValueType::Integer, true, -2},
      {1, ValueType::Long, false, 0},
      {2, ValueType::Date, true, 0xFFFFFFF9u},
      {3, ValueType::Long, true, static_cast<int32_t>(0xF0000000u)},
      {3, ValueType::Date, true, 0xF0000000u},
      {4, ValueType::Boolean, true, 255},
      {5, ValueType::Long, false, 0},
      {6, ValueType::Currency, true, -12345678901},
      {6, ValueType::Double, false, 0},
      {2, ValueType::String, false, 0},
  };
  for (const Case& c : cases) {
    FieldValue value = wanted(c.type);
    EXPECT_EQ(cursor->get_field(c.field, -1, value), c.ok) << c.field << "/" << int(c.type);
    if (c.ok) {
      EXPECT_EQ(value.integer, c.integer) << c.field;
    } else {
      EXPECT_EQ(cursor->get_last_error(), KZ_PDB_ERR_FIELD_MISMATCH) << c.field;
    }
  }
  EXPECT_DOUBLE_EQ(read(5, ValueType::Single).real, 1.5);
  FieldValue past = wanted(ValueType::Long);
  // The seven fields are 0 to 6. A field of -1 switches to the byte offset, where 30 is past the
  // record's end.
  EXPECT_FALSE(cursor->get_field(7, -1, past));
  EXPECT_EQ(cursor->get_last_error(), KZ_PDB_ERR_READ_OUT_OF_BOUNDS);
  EXPECT_FALSE(cursor->get_field(-1, 30, past));
  EXPECT_EQ(cursor->get_last_error(), KZ_PDB_ERR_READ_OUT_OF_BOUNDS);
  // Offset 1 takes the integer -2 as FF FE and the first two bytes of the long -7 as FF FF, so the
  // big-endian long is 0xFFFEFFFF.
  ASSERT_TRUE(cursor->get_field(-1, 1, past)) << "by offset, as the value's own type";
  EXPECT_EQ(past.integer, static_cast<int32_t>(0xFFFEFFFFu));
  const std::vector<uint8_t> record = cursor->record_data()->bytes();
  const std::vector<uint8_t> stored(record.begin(), record.begin() + 7);
  EXPECT_EQ(stored, (std::vector<uint8_t>{200, 0xFF, 0xFE, 0xFF, 0xFF, 0xFF, 0xF9}));
}

TEST_F(PdbCursorTest, WritesNeedAWorkingRecordAndTheFieldsType) {
  ASSERT_TRUE(cursor->create_table("T", "n long"));
  EXPECT_FALSE(cursor->write_field(0, -1, long_value(1)));
  EXPECT_EQ(cursor->get_last_error(), KZ_PDB_ERR_RECORD_NOT_IN_EDITABLE_STATE);
  ASSERT_TRUE(cursor->create_record_by_schema());
  struct Case {
    int32_t field;
    int32_t offset;
    FieldValue value;
    int32_t error;
  };
  // An integer does not widen into a long field. By offset the value must fit whole into the 4
  // bytes: a long at 2 would end at 6, an integer at 3 would end at 5.
  const Case cases[] = {{0, -1, integer_value(1), KZ_PDB_ERR_FIELD_MISMATCH},
                        {1, -1, long_value(1), KZ_PDB_ERR_INVALID_FIELD_NUM},
                        {-1, 2, long_value(1), KZ_PDB_ERR_WRITE_OUT_OF_BOUNDS},
                        {-1, 3, integer_value(1), KZ_PDB_ERR_WRITE_OUT_OF_BOUNDS}};
  for (const Case& c : cases) {
    EXPECT_FALSE(cursor->write_field(c.field, c.offset, c.value));
    EXPECT_EQ(cursor->get_last_error(), c.error);
  }
  EXPECT_EQ(cursor->record_data()->bytes(), (std::vector<uint8_t>{0, 0, 0, 0})) << "nothing written";
  // With a schema the fields decide the size, so resizing by hand is refused.
  EXPECT_FALSE(cursor->resize_record(8));
  EXPECT_EQ(cursor->get_last_error(), KZ_PDB_ERR_UNSUPPORTED_OPER);
}

TEST_F(PdbCursorTest, ResizeWithoutSchemaWorksAtTheStart) {
  // Data keeps its distance from the end: growing puts zeros in front, so 01 02 becomes 00 00 01
  // 02, and shrinking to one byte drops from the front and leaves 02.
  ASSERT_TRUE(cursor->create_record(2));
  ASSERT_TRUE(cursor->write_field(-1, 0, FieldValue::of_integer(ValueType::Integer, 0x0102)));
  ASSERT_TRUE(cursor->resize_record(4));
  EXPECT_EQ(cursor->record_data()->bytes(), (std::vector<uint8_t>{0, 0, 1, 2}));
  ASSERT_TRUE(cursor->resize_record(1));
  EXPECT_EQ(cursor->record_data()->bytes(), (std::vector<uint8_t>{2}));
}

struct SortCase {
  const char* name;
  const char* definition;
  std::vector<FieldValue> values;  // the first is deleted before sorting
  ValueType type;
  std::vector<std::string> expected;
};

TEST_F(PdbCursorTest, SortsWithDeletedRecordsLast) {
  // By its key each deleted value would stand elsewhere, 3 between 0 and 9 and Banana before
  // cherry; coming last shows that deletion outranks the key.
  const SortCase cases[] = {
      {"integer",
       "n integer",
       {integer_value(3), integer_value(-5), integer_value(0), integer_value(9)},
       ValueType::Integer,
       {"-5", "0", "9", "3"}},
      {"text ignoring case",
       "s string",
       {text_value("Banana"), text_value("cherry"), text_value("apple"), text_value("Apricot")},
       ValueType::String,
       {"apple", "Apricot", "cherry", "Banana"}},
  };
  for (const SortCase& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchFolder folder;
    // Archiving keeps the data and the show-deleted mode lets goto_index reach it, so column can
    // read the deleted record as well.
    cursor = create(folder.path("S"), kTestType, kTestCreator, kReadWrite | KZ_PDB_OPEN_MODE_SHOW_DELETED);
    ASSERT_TRUE(cursor->create_table("T", c.definition));
    for (const FieldValue& value : c.values) add({value});
    ASSERT_TRUE(cursor->goto_index(0));
    ASSERT_TRUE(cursor->delete_record(KZ_PDB_DELETE_MODE_ARCHIVE));
    ASSERT_TRUE(cursor->set_sort_field(0));
    EXPECT_EQ(column(c.type), c.expected);
    // The cursor belongs to the fixture and would outlive this round's folder, so it is dropped
    // first.
    cursor.reset();
  }
}

TEST_F(PdbCursorTest, SortedCursorKeepsOrderThroughEditsAndRestoresCreationOrder) {
  ASSERT_TRUE(cursor->create_table("T", "name string, rank integer"));
  for (const char* name : {"delta", "Alpha", "charlie"}) add({text_value(name), integer_value(1)});
  // The start of a field's name is enough, whatever the case: NAM means name. The getter then
  // gives that field's number, 0.
  ASSERT_TRUE(cursor->set_sort("NAM"));
  EXPECT_EQ(cursor->get_sort_fields(), 0);
  EXPECT_EQ(column(ValueType::String), (std::vector<std::string>{"Alpha", "charlie", "delta"}));
  add({text_value("bravo"), integer_value(2)});
  EXPECT_EQ(cursor->current_index(), 1) << "a new record goes to its sort position";
  // Alpha is at 0. Changing its rank leaves the order alone; renaming it to echo changes the key,
  // and update_record moves it behind delta, to index 3.
  ASSERT_TRUE(cursor->goto_index(0));
  ASSERT_TRUE(cursor->edit_record());
  ASSERT_TRUE(cursor->write_field(1, -1, integer_value(5)));
  EXPECT_EQ(cursor->record_state(), RecordState::Editing) << "not a sort field";
  ASSERT_TRUE(cursor->write_field(0, -1, text_value("echo")));
  EXPECT_EQ(cursor->record_state(), RecordState::SortKeyChanged);
  ASSERT_TRUE(cursor->update_record());
  EXPECT_EQ(cursor->current_index(), 3);
  EXPECT_EQ(column(ValueType::String), (std::vector<std::string>{"bravo", "charlie", "delta", "echo"}));
  // -1 drops the sort. The second record made, once Alpha and now echo, returns to second place,
  // and bravo, made last, goes last.
  ASSERT_TRUE(cursor->set_sort_field(-1));
  EXPECT_EQ(column(ValueType::String), (std::vector<std::string>{"delta", "echo", "charlie", "bravo"}));
  cursor->get_sort_fields();
  EXPECT_EQ(cursor->get_last_error(), KZ_PDB_ERR_NO_SORT_DEFINED);
  struct Case {
    const char* text;
    int32_t error;
  };
  // A number works in place of a name, and a comma parts several keys. The last definition leads
  // with rank, field 1.
  for (const Case& c :
       {Case{"nope", KZ_PDB_ERR_INVALID_FIELD_NAME}, Case{"1", KZ_PDB_ERR_NONE}, Case{"ra, name", KZ_PDB_ERR_NONE}}) {
    cursor->set_sort(c.text);
    EXPECT_EQ(cursor->get_last_error(), c.error) << c.text;
  }
  EXPECT_EQ(cursor->get_sort_fields(), 1);
}

TEST_F(PdbCursorTest, SortDefinitionIsSavedAndNeedsWriteAccessToChange) {
  ASSERT_TRUE(cursor->create_table("T", "n long"));
  for (int32_t n : {30, 10, 20}) add({long_value(n)});
  ASSERT_TRUE(cursor->set_sort_field(0));
  // The order must come from the file here. Setting the definition already in force changes
  // nothing and so succeeds even without write access; a different one is refused.
  reopen(KZ_PDB_OPEN_MODE_READ);
  EXPECT_EQ(cursor->get_sort_fields(), 0);
  EXPECT_TRUE(cursor->set_sort_field(0));
  EXPECT_FALSE(cursor->set_sort_field(0x01000000)) << "read-only";
  EXPECT_EQ(column(ValueType::Long), (std::vector<std::string>{"10", "20", "30"}));
}

TEST_F(PdbCursorTest, FindsBinaryWhenSortedAndLinearOtherwise) {
  ASSERT_TRUE(cursor->create_table("T", "name string, n long"));
  for (const char* name : {"pear", "Apple", "fig", "apple", "kiwi"}) add({text_value(name), long_value(1)});
  // Unsorted, the names stay pear, Apple, fig, apple, kiwi and the first match is 1; sorted, both
  // apples lead and it is 0. The errors must be the same either way.
  for (bool sorted : {false, true}) {
    SCOPED_TRACE(sorted);
    if (sorted) {
      ASSERT_TRUE(cursor->set_sort_field(0));
    }
    ASSERT_TRUE(cursor->find_record_by_field(0, text_value("APPLE")));
    EXPECT_EQ(cursor->current_index(), sorted ? 0 : 1) << "the first equal record";
    EXPECT_FALSE(cursor->find_record_by_field(0, text_value("grape")));
    EXPECT_EQ(cursor->get_last_error(), KZ_PDB_ERR_CAN_NOT_FIND);
    EXPECT_FALSE(cursor->find_record_by_field(0, long_value(1)));
    EXPECT_EQ(cursor->get_last_error(), KZ_PDB_ERR_FIELD_MISMATCH);
    EXPECT_FALSE(cursor->find_record_by_field(0, FieldValue{ValueType::String, 0, 0, {}}));
    EXPECT_EQ(cursor->get_last_error(), KZ_PDB_ERR_COULD_NOT_CONVERT_STRING);
  }
  // Still sorted from the last round, so 2 is fig; its id must lead back there from the first
  // record.
  ASSERT_TRUE(cursor->goto_index(2));
  uint32_t id = cursor->dbase_record_get_unique_id();
  ASSERT_TRUE(cursor->move_first());
  ASSERT_TRUE(cursor->find_record_by_id(id));
  EXPECT_EQ(cursor->current_index(), 2);
  EXPECT_FALSE(cursor->find_record_by_id(999));
  EXPECT_EQ(cursor->get_last_error(), KZ_PDB_ERR_CAN_NOT_FIND);
}

TEST_F(PdbCursorTest, MovesStopAtTheEndsAndSkipHiddenRecords) {
  EXPECT_FALSE(cursor->move_first());
  EXPECT_EQ(cursor->get_last_error(), KZ_PDB_ERR_EMPTY_DATABASE);
  EXPECT_TRUE(cursor->bof() && cursor->eof());
  // Makes a visible, a secret and a visible record, so index 1 is the one that moves pass over
  // though it counts in the list.
  for (uint8_t attributes : std::initializer_list<uint8_t>{0, KZ_PDB_RECORD_SECRET, 0}) {
    ASSERT_TRUE(cursor->create_record(1));
    ASSERT_TRUE(cursor->update_record());
    ASSERT_TRUE(cursor->set_record_attributes(attributes));
  }
  ASSERT_TRUE(cursor->move_first());
  ASSERT_TRUE(cursor->move_next());
  EXPECT_EQ(cursor->current_index(), 2) << "the secret record is skipped";
  // Past the last record there is no current one, yet the place is kept: stepping back from the
  // end lands on 2, then on 0, then before the start.
  EXPECT_FALSE(cursor->move_next());
  EXPECT_TRUE(cursor->eof());
  EXPECT_FALSE(cursor->bof());
  EXPECT_EQ(cursor->record_state(), RecordState::None);
  ASSERT_TRUE(cursor->move_prev());
  EXPECT_EQ(cursor->current_index(), 2);
  ASSERT_TRUE(cursor->move_prev());
  EXPECT_FALSE(cursor->move_prev());
  EXPECT_TRUE(cursor->bof());
  EXPECT_TRUE(cursor->goto_index(1)) << "goto_index ignores visibility";
  EXPECT_FALSE(cursor->goto_index(3));
  EXPECT_EQ(cursor->get_last_error(), KZ_PDB_ERR_INDEX_OUT_OF_RANGE);
  ASSERT_TRUE(cursor->goto_index(2));
  // The deleted record keeps its entry in the list but is hidden in this mode, so index 2 then
  // answers "deleted", while 3 was out of range.
  ASSERT_TRUE(cursor->delete_record(KZ_PDB_DELETE_MODE_DELETE));
  EXPECT_EQ(cursor->current_index(), 0) << "after the last visible record: the first";
  EXPECT_FALSE(cursor->goto_index(2));
  EXPECT_EQ(cursor->get_last_error(), KZ_PDB_ERR_RECORD_DELETED);
}

TEST_F(PdbCursorTest, DeleteModes) {
  struct Case {
    int32_t mode;
    uint32_t count;
    uint8_t attributes;
    bool data_kept;
  };
  // The low four bits are the category, set to 3 below. DELETE overwrites it with 15, giving 0xCF;
  // ARCHIVE and PALMDELETE leave it, giving 0xC3. REMOVE takes the entry itself away, so the count
  // falls to 1, while PALMDELETE keeps the entry without its data and goto_index then fails.
  const Case cases[] = {{KZ_PDB_DELETE_MODE_DELETE, 2, 0x80 | 0x40 | 15, true},
                        {KZ_PDB_DELETE_MODE_ARCHIVE, 2, 0x80 | 0x40 | 3, true},
                        {KZ_PDB_DELETE_MODE_REMOVE, 1, 0, false},
                        {KZ_PDB_DELETE_MODE_PALMDELETE, 2, 0x80 | 0x40 | 3, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    ScratchFolder folder;
    cursor = create(folder.path("D"), kTestType, kTestCreator, kReadWrite | KZ_PDB_OPEN_MODE_SHOW_DELETED);
    for (int i = 0; i < 2; ++i) {
      ASSERT_TRUE(cursor->create_record(2));
      ASSERT_TRUE(cursor->update_record());
    }
    ASSERT_TRUE(cursor->goto_index(0));
    ASSERT_TRUE(cursor->set_record_category(3));
    ASSERT_TRUE(cursor->delete_record(c.mode));
    EXPECT_EQ(cursor->record_count(), c.count);
    if (c.count == 2) {
      uint8_t attributes = 0;
      ASSERT_TRUE(cursor->record_attributes_at(0, attributes));
      EXPECT_EQ(attributes, c.attributes);
      EXPECT_EQ(cursor->goto_index(0), c.data_kept);
    }
    cursor.reset();
  }
  EXPECT_FALSE(create(scratch.path("E"), kTestType, kTestCreator, kReadWrite)->delete_record(4));
}

TEST_F(PdbCursorTest, RemoveAllKeepsDeletedRecordsAndStopsAtBusyOnes) {
  for (int i = 0; i < 4; ++i) {
    ASSERT_TRUE(cursor->create_record(1));
    ASSERT_TRUE(cursor->update_record());
  }
  ASSERT_TRUE(cursor->goto_index(1));
  ASSERT_TRUE(cursor->delete_record(KZ_PDB_DELETE_MODE_ARCHIVE));
  ASSERT_TRUE(cursor->goto_index(2));
  ASSERT_TRUE(cursor->set_record_attributes(KZ_PDB_RECORD_BUSY));
  // One busy record refuses the whole call, even for the records ahead of it; the count of 4
  // includes the archived one.
  EXPECT_FALSE(cursor->remove_all_records());
  EXPECT_EQ(cursor->get_last_error(), KZ_PDB_ERR_RECORD_BUSY);
  EXPECT_EQ(cursor->record_count(), 4u) << "nothing removed";
  ASSERT_TRUE(cursor->goto_index(2));
  ASSERT_TRUE(cursor->set_record_attributes(0));
  ASSERT_TRUE(cursor->remove_all_records());
  // Records 0, 2 and 3 must be gone from the file as well, leaving the archived one.
  reopen();
  ASSERT_EQ(cursor->record_count(), 1u);
  uint8_t attributes = 0;
  ASSERT_TRUE(cursor->record_attributes_at(0, attributes));
  EXPECT_TRUE(attributes & KZ_PDB_RECORD_DELETE);
}

TEST_F(PdbCursorTest, RecordLifeCycleStatesAndUniqueIds) {
  EXPECT_FALSE(cursor->edit_record());
  EXPECT_EQ(cursor->get_last_error(), KZ_PDB_ERR_NO_RECORD_SELECTED);
  EXPECT_FALSE(cursor->create_record(0));
  EXPECT_EQ(cursor->get_last_error(), KZ_PDB_ERR_INVALID_PARAM);
  ASSERT_TRUE(cursor->create_record(3));
  uint8_t attributes = 0;
  // Until update_record the call fails for a new record but still fills in the dirty mark, and the
  // id stays 0.
  EXPECT_FALSE(cursor->record_attributes(attributes));
  EXPECT_EQ(attributes, KZ_PDB_RECORD_DIRTY);
  EXPECT_EQ(cursor->dbase_record_get_unique_id(), 0u);
  ASSERT_TRUE(cursor->update_record());
  EXPECT_EQ(cursor->dbase_record_get_unique_id(), 1u);
  // Taking a number uses it up, so the next record gets 3 and not 2.
  EXPECT_EQ(cursor->create_unique_number(), 2u);
  ASSERT_TRUE(cursor->create_record(3));
  ASSERT_TRUE(cursor->update_record());
  EXPECT_EQ(cursor->dbase_record_get_unique_id(), 3u);
  ASSERT_TRUE(cursor->goto_index(0));
  ASSERT_TRUE(cursor->edit_record());
  ASSERT_TRUE(cursor->write_field(-1, 0, FieldValue::of_integer(ValueType::Byte, 7)));
  ASSERT_TRUE(cursor->cancel_record_edit());
  EXPECT_EQ(cursor->record_data()->bytes()[0], 0) << "cancel drops the edit";
  EXPECT_FALSE(cursor->cancel_record_edit());
  EXPECT_EQ(cursor->get_last_error(), KZ_PDB_ERR_RECORD_NOT_IN_EDITABLE_STATE);
  uint16_t database = 0;
  // The highest and lowest bits are not the caller's to set: 0xFFFF comes back as 0x7FFE.
  ASSERT_TRUE(cursor->set_database_attributes(0xFFFF));
  ASSERT_TRUE(cursor->get_database_attributes(database));
  EXPECT_EQ(database, 0x7FFE);
  // 15 is the category that KZ_PDB_DELETE_MODE_DELETE writes into a record, so callers may not
  // choose it.
  EXPECT_FALSE(cursor->set_record_category(15));
  EXPECT_EQ(cursor->get_last_error(), KZ_PDB_ERR_RESERVED_CATEGORY);
  EXPECT_EQ(get_last_error(nullptr), KZ_PDB_ERR_NO_OPEN_DATABASE);
}

TEST_F(PdbCursorTest, CategoryNames) {
  std::string name;
  // Without any category names the call fails; once one name is set, an unset index gives an empty
  // text instead, as index 2 does at the end.
  EXPECT_FALSE(cursor->get_category_name(0, name));
  EXPECT_EQ(cursor->get_last_error(), KZ_PDB_ERR_NO_CATEGORY_INFO);
  struct Case {
    int32_t index;
    std::string name;
    int32_t error;
  };
  const Case cases[] = {{1, std::string(15, 'x'), KZ_PDB_ERR_NONE},
                        {2, std::string(16, 'y'), KZ_PDB_ERR_CATEGORY_NAME_TOO_LONG},
                        {16, "z", KZ_PDB_ERR_INDEX_OUT_OF_RANGE},
                        {-1, "z", KZ_PDB_ERR_INDEX_OUT_OF_RANGE}};
  for (const Case& c : cases) {
    cursor->set_category_name(c.index, c.name);
    EXPECT_EQ(cursor->get_last_error(), c.error) << c.name;
  }
  reopen();
  ASSERT_TRUE(cursor->get_category_name(1, name));
  EXPECT_EQ(name, std::string(15, 'x'));
  ASSERT_TRUE(cursor->get_category_name(2, name));
  EXPECT_EQ(name, "");
}

// Strings go by their text, dates by their seconds: enough to see where members land.
class RecordingConverter : public RecordBufferConverter {
 public:
  bool store_string(void* member, const std::string& text, BufferLayout) override {
    // Filed under the member's address, with the buffer's own bytes untouched, so a text is found
    // again only through the same address.
    strings[member] = text;
    return true;
  }
  bool load_string(const void* member, BufferLayout, std::string& text) override {
    text = strings[member];
    return true;
  }
  bool store_date(void* member, uint32_t seconds, BufferLayout) override {
    std::memcpy(member, &seconds, sizeof seconds);
    return true;
  }
  bool load_date(const void* member, BufferLayout, uint32_t& seconds) override {
    std::memcpy(&seconds, member, sizeof seconds);
    return true;
  }
  std::map<const void*, std::string> strings;
};

TEST_F(PdbCursorTest, RecordBuffersInBothLayouts) {
  ASSERT_TRUE(cursor->create_table("T", "b byte, f boolean, i integer, s string, d date, x double"));
  add({FieldValue::of_integer(ValueType::Byte, 9), FieldValue::of_integer(ValueType::Boolean, 255), integer_value(-4),
       text_value("hi"), FieldValue::of_integer(ValueType::Date, 123456), FieldValue::of_real(ValueType::Double, 2.5)});
  add({FieldValue::of_integer(ValueType::Byte, 1), FieldValue::of_integer(ValueType::Boolean, 0), integer_value(8),
       text_value("yo"), FieldValue::of_integer(ValueType::Date, 7), FieldValue::of_real(ValueType::Double, -1)});
  RecordingConverter converter;
  cursor->set_buffer_converter(&converter);
  struct Case {
    BufferLayout layout;
    size_t boolean_at, integer_at, string_at, date_at, double_at, size;
  };
  // Device gives the boolean one byte and the date four. Desktop gives the boolean two bytes, at
  // 2, and the date eight, from 12 to 20; the double follows at 20 without being aligned to 8.
  for (const Case& c :
       {Case{BufferLayout::Device, 1, 2, 4, 8, 12, 20}, Case{BufferLayout::Desktop, 2, 4, 8, 12, 20, 28}}) {
    SCOPED_TRACE(c.size);
    uint8_t buffer[2][32] = {};
    ASSERT_TRUE(cursor->move_first());
    // Five are asked for but only two exist, so the read stays within the 64 bytes. Records lie
    // c.size apart, not 32, so the second starts at 20 or 28.
    ASSERT_EQ(cursor->bulk_read(5, buffer, c.layout), 2);
    uint8_t* first = buffer[0];
    uint8_t* second = first + c.size;
    int16_t integer;
    std::memcpy(&integer, second + c.integer_at, 2);
    EXPECT_EQ(integer, 8);
    EXPECT_EQ(first[0], 9);
    EXPECT_EQ(first[c.boolean_at], 0xFF);
    if (c.layout == BufferLayout::Desktop) {
      EXPECT_EQ(first[c.boolean_at + 1], 0xFF) << "an automation true";
    }
    EXPECT_EQ(converter.strings[second + c.string_at], "yo");
    uint32_t date;
    std::memcpy(&date, first + c.date_at, 4);
    EXPECT_EQ(date, 123456u);
    double real;
    std::memcpy(&real, second + c.double_at, 8);
    EXPECT_EQ(real, -1);
    // Writes the first record's buffer back as a new record. The converter finds "hi" because
    // first is the address that bulk_read stored it under.
    ASSERT_TRUE(cursor->create_record_by_schema());
    ASSERT_TRUE(cursor->write_record(first, c.layout));
    ASSERT_TRUE(cursor->update_record());
    EXPECT_EQ(*read(3, ValueType::String).text, "hi");
    EXPECT_EQ(read(1, ValueType::Boolean).integer, 255);
    EXPECT_EQ(read(4, ValueType::Date).integer, 123456);
    // Leaves two records again, so that the second layout also reads exactly two.
    ASSERT_TRUE(cursor->delete_record(KZ_PDB_DELETE_MODE_REMOVE));
  }
}

}  // namespace
}  // namespace kz::pdb::testing
