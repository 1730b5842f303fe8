// A linear find compares fields where they lie in the records: the allocations it makes
// do not grow with the number of records, whatever the shape of the field it compares.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "storage/pdb/field_codec.h"
#include "storage/pdb/record_order.h"
#include "tests/storage/pdb/allocation_counter.h"

namespace kz::pdb::testing {
namespace {

// One field of every shape that the find treats apart: integers at a fixed offset
// (compared as stored bytes), a fixed string at a fixed offset, numbers read through
// the field reader, a variable string whose offset is fixed, and fields after it,
// whose offset differs by record.
enum Field : uint16_t { kId, kCode, kPrice, kFlag, kName, kAfter, kNote };

Schema find_schema() {
  return Schema::with_fields("T", {{KZ_PDB_LONG_FIELD, 0, "id"},
                                   {KZ_PDB_STRING_FIELD, 8, "code"},
                                   {KZ_PDB_DOUBLE_FIELD, 0, "price"},
                                   {KZ_PDB_BOOLEAN_FIELD, 0, "flag"},
                                   {KZ_PDB_STRING_FIELD, 0, "name"},
                                   {KZ_PDB_INTEGER_FIELD, 0, "after"},
                                   {KZ_PDB_STRING_FIELD, 0, "note"}});
}

void append_fixed(std::vector<uint8_t>& bytes, uint16_t type, const FieldValue& value) {
  uint8_t stored[8];
  size_t size = encode_fixed(type, value, stored);
  bytes.insert(bytes.end(), stored, stored + size);
}

void append_text(std::vector<uint8_t>& bytes, const std::string& text, size_t room) {
  bytes.insert(bytes.end(), text.begin(), text.end());
  bytes.resize(bytes.size() + (room > text.size() ? room - text.size() : 1), 0);
}

// Records whose texts have different lengths (so the later fields move), none of which
// matches a wanted value below: every find scans them all.
std::vector<RecordEntry> make_records(size_t count) {
  std::vector<RecordEntry> records(count);
  for (size_t i = 0; i < count; ++i) {
    std::vector<uint8_t> bytes;
    std::string number = std::to_string(i);
    append_fixed(bytes, KZ_PDB_LONG_FIELD, FieldValue::of_integer(ValueType::Long, static_cast<int64_t>(i)));
    append_text(bytes, "c" + number.substr(0, 6), 8);
    append_fixed(bytes, KZ_PDB_DOUBLE_FIELD, FieldValue::of_real(ValueType::Double, static_cast<double>(i) / 4));
    append_fixed(bytes, KZ_PDB_BOOLEAN_FIELD, FieldValue::of_integer(ValueType::Boolean, 0));
    append_text(bytes, "name " + number, 0);
    append_fixed(bytes, KZ_PDB_INTEGER_FIELD, FieldValue::of_integer(ValueType::Integer, static_cast<int16_t>(i)));
    append_text(bytes, std::string(i % 7, 'n'), 0);
    records[i].unique_id = static_cast<uint32_t>(i + 1);
    records[i].data = RecordBytes::copy_of(bytes.data(), bytes.size());
  }
  return records;
}

size_t allocations_of_find(const std::vector<RecordEntry>& records, const Schema& schema, uint16_t field,
                           const FieldValue& value) {
  size_t found = 0;
  size_t counted = 0;
  {
    Counting scope;
    found = find_first_equal(records, schema, field, value);
    counted = scope.allocations();
  }
  EXPECT_EQ(found, SIZE_MAX) << "the find must have scanned every record";
  return counted;
}

TEST(RecordFindAllocations, TheCounterSeesAllocations) {
  static std::string kept;  // a global, so that no optimiser can leave its allocation out
  size_t counted = 0;
  {
    Counting scope;
    kept.assign(100, 'x');  // beyond any small-string buffer
    counted = scope.allocations();
  }
  kept = std::string();
  EXPECT_EQ(counted, 1u) << "this program's operator new is the one in use";
}

TEST(RecordFindAllocations, DoNotGrowWithTheRecords) {
  const Schema schema = find_schema();
  const std::vector<RecordEntry> few = make_records(100);
  const std::vector<RecordEntry> many = make_records(20000);
  struct Case {
    const char* shape;
    uint16_t field;
    FieldValue value;
  };
  const Case cases[] = {
      {"long at a fixed offset", kId, FieldValue::of_integer(ValueType::Long, -1)},
      {"fixed string at a fixed offset", kCode, FieldValue::of_text("none")},
      {"double through the reader", kPrice, FieldValue::of_real(ValueType::Double, -1.5)},
      {"Boolean through the reader", kFlag, FieldValue::of_integer(ValueType::Boolean, 255)},
      {"variable string at a fixed offset", kName, FieldValue::of_text("nobody at all")},
      {"integer after a variable string", kAfter, FieldValue::of_integer(ValueType::Integer, -1)},
      {"integer out of the field's range", kAfter, FieldValue::of_integer(ValueType::Integer, 70000)},
      {"string after a variable string", kNote, FieldValue::of_text("nnnnnnnn")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shape);
    size_t over_few = allocations_of_find(few, schema, c.field, c.value);
    size_t over_many = allocations_of_find(many, schema, c.field, c.value);
    EXPECT_EQ(over_many, over_few) << "allocations over " << few.size() << " and " << many.size() << " records";
  }
}

}  // namespace
}  // namespace kz::pdb::testing
