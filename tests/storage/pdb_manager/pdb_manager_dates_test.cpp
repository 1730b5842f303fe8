// Automation dates against the stored Palm seconds: the 1904 floor, the last
// storable second and the zero date that means no date.
#include <gtest/gtest.h>

#include "tests/storage/pdb_manager/pdb_manager_fixture.h"

namespace pdbtest {
namespace {

// SystemTimeToVariantTime works from year, month and day, so the weekday slot of the SYSTEMTIME
// stays 0. The default arguments give midnight.
DATE date_of(WORD year, WORD month, WORD day, WORD hour = 0, WORD minute = 0, WORD second = 0) {
  SYSTEMTIME time = {year, month, 0, day, hour, minute, second, 0};
  DATE date = 0;
  EXPECT_TRUE(SystemTimeToVariantTime(&time, &date));
  return date;
}

constexpr long kUntouched = 777;  // what the field holds before each write

struct DateCase {
  const char* what;
  DATE date;
  long stored;  // the field's 4 bytes read as a signed long
  bool written;
  long error;
};

class PdbManagerDates : public PdbManagerTest {
 protected:
  void SetUp() override {
    PdbManagerTest::SetUp();
    db_ = create(L"dates");
    start_record(db_, L"when date");
  }
  // Reads the same four bytes as a plain long, past the date conversion, so a test sees the stored
  // seconds themselves.
  long stored() {
    long value = 0;
    EXPECT_HRESULT_SUCCEEDED(manager_->GetFieldByOffsetAsLong(db_, 0, &value));
    return value;
  }
  long db_ = 0;
};

TEST_F(PdbManagerDates, WritesFollowTheFloorTheLimitAndTheZeroDate) {
  // Seconds count from 1 January 1904. Up to 1970 that is 66 * 365 + 17 leap days = 24107 days,
  // times 86400 = 2082844800. The last storable count is 4294967294, which read as a signed long
  // is -2; one second more is refused and leaves 0 in the field.
  const DateCase cases[] = {
      {"the zero date writes nothing", 0, kUntouched, false, KZ_PDB_ERR_NONE},
      {"before 1904 is its first second", date_of(1900, 3, 1), 0, true, KZ_PDB_ERR_NONE},
      {"1 January 1904", date_of(1904, 1, 1), 0, true, KZ_PDB_ERR_NONE},
      {"1 January 1970", date_of(1970, 1, 1), 2082844800, true, KZ_PDB_ERR_NONE},
      {"the last storable second", date_of(2040, 2, 6, 6, 28, 14), -2, true, KZ_PDB_ERR_NONE},
      {"one second later", date_of(2040, 2, 6, 6, 28, 15), 0, false, KZ_PDB_ERR_DATE_OUT_OF_RANGE},
      {"1 March 2041", date_of(2041, 3, 1), 0, false, KZ_PDB_ERR_DATE_OUT_OF_RANGE},
  };
  for (const DateCase& c : cases) {
    SCOPED_TRACE(c.what);
    VARIANT_BOOL rtn = VARIANT_FALSE;
    // Refills the field in each round, so that a write that left it alone (777) can be told from
    // one that stored 0.
    ASSERT_TRUE(yes(manager_->WriteFieldByOffsetAsLong(db_, 0, kUntouched, &rtn), rtn));
    // The HRESULT reports success even for a refused date. The zero date and a date past the limit
    // both answer False; the last error tells them apart.
    ASSERT_HRESULT_SUCCEEDED(manager_->WriteFieldAsDate(db_, 0, c.date, &rtn));
    EXPECT_EQ(rtn, c.written ? VARIANT_TRUE : VARIANT_FALSE);
    EXPECT_EQ(last_error(db_), c.error);
    EXPECT_EQ(stored(), c.stored);
  }
}

TEST_F(PdbManagerDates, ReadsGiveBackTheWrittenDate) {
  const DATE dates[] = {date_of(1904, 1, 1), date_of(1999, 12, 31, 23, 59, 59), date_of(2040, 2, 6, 6, 28, 14)};
  for (DATE written : dates) {
    SCOPED_TRACE(written);
    VARIANT_BOOL rtn = VARIANT_FALSE;
    ASSERT_TRUE(yes(manager_->WriteFieldAsDate(db_, 0, written, &rtn), rtn));
    DATE read = 0;
    ASSERT_HRESULT_SUCCEEDED(manager_->GetFieldAsDate(db_, 0, &read));
    // Fields hold whole seconds, so the date read back may differ by rounding; half a second is
    // 0.5 / 86400 of a day.
    EXPECT_NEAR(read, written, 0.5 / 86400);
  }
}

TEST_F(PdbManagerDates, AFindStopsAtTheLimitAndAtTheZeroDate) {
  VARIANT_BOOL rtn = VARIANT_FALSE;
  ASSERT_TRUE(yes(manager_->WriteFieldAsDate(db_, 0, date_of(2000, 1, 1), &rtn), rtn));
  update(db_);
  ASSERT_HRESULT_SUCCEEDED(manager_->FindRecordByFieldAsDate(db_, 0, date_of(2041, 3, 1), &rtn));
  EXPECT_EQ(rtn, VARIANT_FALSE);
  EXPECT_EQ(last_error(db_), KZ_PDB_ERR_DATE_OUT_OF_RANGE);
  ASSERT_HRESULT_SUCCEEDED(manager_->FindRecordByFieldAsDate(db_, 0, 0, &rtn));
  EXPECT_EQ(rtn, VARIANT_FALSE);
  // Finding the stored date last shows that the record was there to be found, so the two False
  // answers came from the dates asked for.
  EXPECT_TRUE(yes(manager_->FindRecordByFieldAsDate(db_, 0, date_of(2000, 1, 1), &rtn), rtn));
}

}  // namespace
}  // namespace pdbtest
