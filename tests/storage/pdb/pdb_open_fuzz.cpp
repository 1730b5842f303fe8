// Opening arbitrary bytes as a database must never crash or read out of bounds;
// whatever opens is walked, read field by field, sorted and saved.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "storage/pdb/pdb_engine.h"
#include "tests/storage/pdb/pdb_test_support.h"

namespace {

using namespace kz::pdb;

void exercise(TableCursor& cursor) {
  int32_t fields = cursor.get_num_fields();
  for (bool more = cursor.move_first(); more; more = cursor.move_next()) {
    for (int32_t field = 0; field < fields && field < 64; ++field) {
      FieldValue name = FieldValue::of_text("");
      cursor.get_field(field | KZ_PDB_FIELD_TYPE, -1, name);
      for (ValueType type : {ValueType::Byte, ValueType::Integer, ValueType::Long, ValueType::Single, ValueType::Double,
                             ValueType::Currency, ValueType::Date, ValueType::String, ValueType::Boolean}) {
        FieldValue value{type, 0, 0, {}};
        cursor.get_field(field, -1, value);
      }
    }
    FieldValue raw{ValueType::String, 0, 0, {}};
    cursor.get_field(-1, 3, raw);
  }
  std::string category;
  cursor.get_category_name(5, category);
  if (fields > 0) {
    cursor.set_sort_field(0);
    cursor.find_record_by_field(0, FieldValue::of_text("a"));
    cursor.set_sort_field(-1);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static kz::pdb::testing::ScratchFolder scratch;
  // The header must name the file, so the file is named after the header.
  std::string name;
  for (size_t i = 0; i < size && i < 31 && data[i] != 0; ++i)
    name += (data[i] >= 'a' && data[i] <= 'z') || (data[i] >= 'A' && data[i] <= 'Z') ? char(data[i]) : '_';
  if (name.empty()) name = "_";
  std::string path = scratch.path(name);
  kz::pdb::testing::write_bytes(path + ".pdb", std::vector<uint8_t>(data, data + size));
  if (auto cursor = open(path, 0, 0, KZ_PDB_OPEN_MODE_READ_WRITE | KZ_PDB_OPEN_MODE_SHOW_DELETED)) {
    exercise(*cursor);
    close(std::move(cursor));
  }
  std::filesystem::remove(path + ".pdb");
  return 0;
}
