// Opening a database reads it into one block whose slices are its records, and
// saving one writes unchanged records as they lie: neither makes more allocations
// for more records.
#include <gtest/gtest.h>

#include <string>

#include "tests/storage/pdb/allocation_counter.h"
#include "tests/storage/pdb/pdb_test_support.h"

namespace kz::pdb::testing {
namespace {

constexpr uint32_t kReadWrite = KZ_PDB_OPEN_MODE_READ_WRITE;

void make_database(const std::string& path, int records) {
  auto cursor = create(path, kTestType, kTestCreator, kReadWrite);
  ASSERT_TRUE(cursor);
  ASSERT_TRUE(cursor->create_table("Table", "id long, name string"));
  for (int i = 0; i < records; ++i) {
    ASSERT_TRUE(cursor->create_record_by_schema());
    ASSERT_TRUE(cursor->write_field(1, -1, text_value("record " + std::to_string(i))));
    ASSERT_TRUE(cursor->update_record());
  }
  ASSERT_TRUE(close(std::move(cursor)));
}

struct Counts {
  size_t open = 0;
  size_t save = 0;
};

// Paths of the same length for every count, so that no text of a path needs a
// larger block for one count than for another.
Counts allocations_for(const ScratchFolder& scratch, const std::string& name, int records) {
  std::string path = scratch.path(name);
  make_database(path, records);
  Counts counts;
  std::unique_ptr<TableCursor> cursor;
  {
    Counting scope;
    cursor = open(path, 0, 0, kReadWrite);
    counts.open = scope.allocations();
  }
  EXPECT_TRUE(cursor);
  EXPECT_EQ(cursor->record_count(), static_cast<uint32_t>(records));
  {
    Counting scope;
    EXPECT_TRUE(cursor->save());
    counts.save = scope.allocations();
  }
  return counts;
}

TEST(DatabaseAllocations, OpenAndSaveDoNotGrowWithTheRecords) {
  ScratchFolder scratch;
  Counts few = allocations_for(scratch, "Few", 100);
  Counts many = allocations_for(scratch, "Big", 20000);
  EXPECT_EQ(many.open, few.open) << "allocations of an open of 100 and of 20,000 records";
  EXPECT_EQ(many.save, few.save) << "allocations of a save of 100 and of 20,000 records";
}

}  // namespace
}  // namespace kz::pdb::testing
