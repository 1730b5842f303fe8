// The manager's handles, its error rules, typed fields and text conversion.
#include <gtest/gtest.h>

#include <iterator>

#include "tests/storage/pdb_manager/pdb_manager_fixture.h"

namespace pdbtest {
namespace {

// Tests of opening, closing and error reporting. They use raw four-byte records without a schema,
// since what the records hold does not matter here.
class PdbManagerHandles : public PdbManagerTest {
 protected:
  void add_record(long db) {
    VARIANT_BOOL rtn = VARIANT_FALSE;
    ASSERT_TRUE(yes(manager_->CreateRecord(db, 4, &rtn), rtn)) << last_error(db);
    update(db);
  }
};

TEST_F(PdbManagerHandles, OneDatabaseOpenedTwiceSharesItsHandleUntilTheLastClose) {
  // The file must exist before it can be opened twice, so it is created and closed first.
  ASSERT_TRUE(close(create(L"shared")));
  long first = open(L"shared");
  long second = open(L"shared");
  ASSERT_NE(first, 0);
  EXPECT_EQ(first, second);
  // No explicit save follows this record. It reaches the file through the last Close, which the
  // reopening at the end checks.
  add_record(first);

  // Two opens need two closes: the first leaves the handle working for the second user, the second
  // ends it, and a third answers False.
  EXPECT_TRUE(close(first));
  EXPECT_EQ(record_count(second), 1) << "one Close must leave the database open";
  EXPECT_EQ(last_error(second), KZ_PDB_ERR_NONE);
  EXPECT_TRUE(close(second));
  EXPECT_EQ(last_error(second), KZ_PDB_ERR_NO_OPEN_DATABASE);
  EXPECT_FALSE(close(second));

  long again = open(L"shared");
  EXPECT_EQ(record_count(again), 1) << "the last Close must save";
}

TEST_F(PdbManagerHandles, TheManagerSavesEveryOpenDatabaseWhenItDies) {
  long db = create(L"kept");
  ASSERT_EQ(open(L"kept"), db);  // opened twice: the count must not keep it from being saved
  add_record(db);
  // Drops the manager with two opens outstanding and no Close, so the record can reach the file
  // only through the manager's own clean-up. The new manager then has to read it from there.
  manager_.reset();
  make_manager();
  EXPECT_EQ(record_count(open(L"kept")), 1);
}

TEST_F(PdbManagerHandles, OpenAndCreateWithoutANameAreInvalidCalls) {
  // Starts at -1 so that the 0 expected below must have been written by the failing call.
  long db = -1;
  Bstr empty(L"");
  // A missing name fails in the HRESULT itself, unlike a name for which no database exists: that
  // call succeeds and gives handle 0.
  EXPECT_EQ(manager_->Open(KZ_PDB_OPEN_STYLE_BY_FILENAME, nullptr, 0, 0, 0, 0, KZ_PDB_OPEN_MODE_READ, &db),
            E_INVALIDARG);
  EXPECT_EQ(db, 0);
  EXPECT_EQ(manager_->CreateDatabase(empty.get(), kType, kCreator, &db), E_INVALIDARG);
}

// The helper open already expects a successful HRESULT, so this line needs to check only the
// handle.
TEST_F(PdbManagerHandles, AMissingDatabaseGivesHandleZeroAndTheCallSucceeds) { EXPECT_EQ(open(L"absent"), 0); }

// Zero, closed and made-up handles never reach a database.
TEST_F(PdbManagerHandles, HandlesNotInTheOpenListAnswerFalseAndNoOpenDatabase) {
  long closed = create(L"gone");
  ASSERT_TRUE(close(closed));
  // The middle value was a working handle until its Close, so this also covers a caller that keeps
  // a handle too long.
  const long handles[] = {0, closed, 0x1234};
  for (long db : handles) {
    SCOPED_TRACE(db);
    EXPECT_EQ(last_error(db), KZ_PDB_ERR_NO_OPEN_DATABASE);
    // Starts as True so that the False below has to come from the call.
    VARIANT_BOOL rtn = VARIANT_TRUE;
    EXPECT_HRESULT_SUCCEEDED(manager_->MoveFirst(db, &rtn));
    EXPECT_EQ(rtn, VARIANT_FALSE);
    // record_count starts from -1, so 0 is the manager's own answer and not a value left over.
    EXPECT_EQ(record_count(db), 0);
    Bstr text;
    EXPECT_HRESULT_SUCCEEDED(manager_->GetFieldAsString(db, 0, text.put()));
    // Bstr::text gives "<null>" for a null BSTR, so this comparison tells an empty string from a
    // missing one.
    EXPECT_EQ(text.text(), L"") << "a failed string result is an empty string";
  }
}

TEST_F(PdbManagerHandles, EngineFailuresLeaveTheirCodeAndTheNextSuccessClearsIt) {
  long db = create(L"codes");
  VARIANT_BOOL rtn = VARIANT_TRUE;
  // Moving in a database without records is an engine failure: the call succeeds, rtn is False and
  // the reason waits in GetLastError until a later call succeeds.
  EXPECT_HRESULT_SUCCEEDED(manager_->MoveFirst(db, &rtn));
  EXPECT_EQ(rtn, VARIANT_FALSE);
  EXPECT_EQ(last_error(db), KZ_PDB_ERR_EMPTY_DATABASE);
  EXPECT_TRUE(yes(manager_->CreateRecord(db, 2, &rtn), rtn));
  EXPECT_EQ(last_error(db), KZ_PDB_ERR_NONE);
}

TEST_F(PdbManagerHandles, DeleteRecordFlagsTheRecordAndRemoveModeDropsIt) {
  long db = create(L"deleting");
  VARIANT_BOOL rtn = VARIANT_FALSE;
  for (int i = 0; i < 2; ++i) {
    ASSERT_TRUE(yes(manager_->CreateRecord(db, 4, &rtn), rtn));
    update(db);
  }
  ASSERT_TRUE(yes(manager_->GotoIndex(db, 0, &rtn), rtn));
  ASSERT_TRUE(yes(manager_->DeleteRecord(db, &rtn), rtn));
  BYTE attributes = 0;
  ASSERT_HRESULT_SUCCEEDED(manager_->RecordAttributesEx(db, 0, &attributes));
  // Masks out the delete flag and the low four bits. Deleting in the default way sets the flag and
  // turns those four bits into 15, while the other bits are left out of the comparison.
  EXPECT_EQ(attributes & (KZ_PDB_RECORD_DELETE | 0x0F), KZ_PDB_RECORD_DELETE | 15);
  EXPECT_EQ(record_count(db), 2);
  // The flagged record still holds index 0 and still counts, so the second record is found at
  // index 1. Removing that one brings the count from 2 to 1.
  ASSERT_TRUE(yes(manager_->GotoIndex(db, 1, &rtn), rtn));
  ASSERT_TRUE(yes(manager_->DeleteRecordEx(db, KZ_PDB_DELETE_MODE_REMOVE, &rtn), rtn));
  EXPECT_EQ(record_count(db), 1);
}

// --- Typed fields -------------------------------------------------------------

constexpr WCHAR kAllTypes[] =
    L"flag boolean small byte int integer big long name string when date ratio single "
    L"exact double price currency";

// These tests lay out a record by the schema in kAllTypes. Field numbers follow the order of its
// name and type pairs, from 0 for the flag to 8 for the price.
class PdbManagerFields : public PdbManagerTest {};

TEST_F(PdbManagerFields, EveryTypeSurvivesASaveAndReopen) {
  long db = create(L"typed");
  start_record(db, kAllTypes);
  Bstr name(L"Grace");
  DATE when = 0;
  SYSTEMTIME time = {2001, 2, 0, 3, 4, 5, 6, 0};
  ASSERT_TRUE(SystemTimeToVariantTime(&time, &when));
  CURRENCY price;
  price.int64 = 1234567;  // 123.4567
  // One result for each write, checked together afterwards, so that a failure names its field and
  // the remaining fields are still reported.
  VARIANT_BOOL r[9] = {};
  ASSERT_HRESULT_SUCCEEDED(manager_->WriteFieldAsBoolean(db, 0, VARIANT_TRUE, &r[0]));
  ASSERT_HRESULT_SUCCEEDED(manager_->WriteFieldAsByte(db, 1, 200, &r[1]));
  ASSERT_HRESULT_SUCCEEDED(manager_->WriteFieldAsInteger(db, 2, -12345, &r[2]));
  ASSERT_HRESULT_SUCCEEDED(manager_->WriteFieldAsLong(db, 3, -123456789, &r[3]));
  ASSERT_HRESULT_SUCCEEDED(manager_->WriteFieldAsString(db, 4, name.get(), &r[4]));
  ASSERT_HRESULT_SUCCEEDED(manager_->WriteFieldAsDate(db, 5, when, &r[5]));
  ASSERT_HRESULT_SUCCEEDED(manager_->WriteFieldAsSingle(db, 6, 1.5f, &r[6]));
  ASSERT_HRESULT_SUCCEEDED(manager_->WriteFieldAsDouble(db, 7, -2.25, &r[7]));
  ASSERT_HRESULT_SUCCEEDED(manager_->WriteFieldAsCurrency(db, 8, price, &r[8]));
  for (int i = 0; i < 9; ++i) EXPECT_EQ(r[i], VARIANT_TRUE) << "field " << i;
  update(db);
  ASSERT_TRUE(close(db));

  // Reopening after the close makes the reads below depend on what was saved, not on the record
  // that was being built. MoveFirst then makes the saved record current.
  db = open(L"typed");
  VARIANT_BOOL rtn = VARIANT_FALSE, flag = VARIANT_FALSE;
  ASSERT_TRUE(yes(manager_->MoveFirst(db, &rtn), rtn));
  BYTE small = 0, stored_flag = 0;
  short integer = 0;
  long big = 0, price_low = 0;
  Bstr text;
  DATE date = 0;
  float ratio = 0;
  double exact = 0;
  CURRENCY read_price = {};
  EXPECT_HRESULT_SUCCEEDED(manager_->GetFieldAsBoolean(db, 0, &flag));
  EXPECT_HRESULT_SUCCEEDED(manager_->GetFieldAsByte(db, 1, &small));
  EXPECT_HRESULT_SUCCEEDED(manager_->GetFieldAsInteger(db, 2, &integer));
  EXPECT_HRESULT_SUCCEEDED(manager_->GetFieldAsLong(db, 3, &big));
  EXPECT_HRESULT_SUCCEEDED(manager_->GetFieldAsString(db, 4, text.put()));
  EXPECT_HRESULT_SUCCEEDED(manager_->GetFieldAsDate(db, 5, &date));
  EXPECT_HRESULT_SUCCEEDED(manager_->GetFieldAsSingle(db, 6, &ratio));
  EXPECT_HRESULT_SUCCEEDED(manager_->GetFieldAsDouble(db, 7, &exact));
  EXPECT_HRESULT_SUCCEEDED(manager_->GetFieldAsCurrency(db, 8, &read_price));
  EXPECT_EQ(flag, VARIANT_TRUE);
  EXPECT_EQ(small, 200);
  EXPECT_EQ(integer, -12345);
  EXPECT_EQ(big, -123456789);
  EXPECT_EQ(text.text(), L"Grace");
  // The date is stored in whole seconds, so it may come back up to half a second off; the other
  // values must match exactly.
  EXPECT_NEAR(date, when, 0.5 / 86400);
  EXPECT_EQ(ratio, 1.5f);
  EXPECT_EQ(exact, -2.25);
  EXPECT_EQ(read_price.int64, 1234567);

  // Stored forms: a true Boolean is 255; currency is a big-endian count of ten-thousandths
  // (byte 1 + byte 1 + integer 2 + long 4 + "Grace" and NUL 6 + date 4 + single 4 + double 8 = 30).
  EXPECT_HRESULT_SUCCEEDED(manager_->GetFieldByOffsetAsByte(db, 0, &stored_flag));
  EXPECT_EQ(stored_flag, 255);
  // The price takes the eight bytes from offset 30 to 37. With the high half first, its low four
  // bytes start at 34, and 1234567 fits in them whole.
  EXPECT_HRESULT_SUCCEEDED(manager_->GetFieldByOffsetAsLong(db, 34, &price_low));
  EXPECT_EQ(price_low, 1234567);
}

TEST_F(PdbManagerFields, FieldNamesTypesAndMismatches) {
  long db = create(L"names");
  start_record(db, kAllTypes);
  Bstr text;
  // Adding KZ_PDB_FIELD_NAME or KZ_PDB_FIELD_TYPE to a field number asks for the schema instead of
  // the value. Field 2 was declared as "int integer", so its name is "int" and its type reads
  // "Int".
  EXPECT_HRESULT_SUCCEEDED(manager_->GetFieldAsString(db, KZ_PDB_FIELD_NAME + 2, text.put()));
  EXPECT_EQ(text.text(), L"int");
  EXPECT_HRESULT_SUCCEEDED(manager_->GetFieldAsString(db, KZ_PDB_FIELD_TYPE + 2, text.put()));
  EXPECT_EQ(text.text(), L"Int");

  VARIANT_BOOL rtn = VARIANT_TRUE;
  // Field 4 was declared as a string. A long is not converted to text: the write answers False and
  // leaves the mismatch code.
  EXPECT_HRESULT_SUCCEEDED(manager_->WriteFieldAsLong(db, 4, 1, &rtn));
  EXPECT_EQ(rtn, VARIANT_FALSE);
  EXPECT_EQ(last_error(db), KZ_PDB_ERR_FIELD_MISMATCH);
}

// --- Text -------------------------------------------------------------------

class PdbManagerText : public PdbManagerTest {
 protected:
  void SetUp() override {
    // Skipping before the base SetUp means that no folder or manager is made. TearDown still runs,
    // and returns early because folder_ is empty.
    if (GetACP() != 1252) GTEST_SKIP() << "the expected bytes are those of code page 1252";
    PdbManagerTest::SetUp();
  }
  // Reads the raw byte at offset 0, where the only string field starts, so tests can compare the
  // stored form with the text that word gives.
  BYTE first_byte(long db) {
    BYTE value = 0;
    EXPECT_HRESULT_SUCCEEDED(manager_->GetFieldByOffsetAsByte(db, 0, &value));
    return value;
  }
  std::wstring word(long db) {
    Bstr text;
    EXPECT_HRESULT_SUCCEEDED(manager_->GetFieldAsString(db, 0, text.put()));
    return text.text();
  }
};

TEST_F(PdbManagerText, StringsGoThroughTheCodePageUnlessTheDatabaseKeepsBytes) {
  long db = create(L"words");
  start_record(db, L"word string");
  // The two strings test different limits: U+20AC has the byte 0x80 in code page 1252 but a value
  // far above 255, while U+00FF is the highest character that fits in one byte by value.
  Bstr euro(L"\u20AC5"), y_umlaut(L"\u00FF");
  VARIANT_BOOL rtn = VARIANT_FALSE;
  ASSERT_TRUE(yes(manager_->WriteFieldAsString(db, 0, euro.get(), &rtn), rtn));
  EXPECT_EQ(first_byte(db), 0x80) << "the euro sign's byte in the code page";
  EXPECT_EQ(word(db), L"\u20AC5");
  update(db);
  ASSERT_TRUE(close(db));

  // In this mode characters and bytes are paired by value and the code page is left out, so the
  // 0x80 saved above returns as U+0080 and not as the euro sign.
  db = open(L"words", KZ_PDB_OPEN_MODE_READ_WRITE | KZ_PDB_OPEN_MODE_ASCII_STRINGS);
  ASSERT_TRUE(yes(manager_->MoveFirst(db, &rtn), rtn));
  EXPECT_EQ(word(db), L"\u00805") << "bytes come back as characters of the same value";
  // A saved record has to be put into editing before its fields are written; the refusal below is
  // then due to the text alone.
  ASSERT_TRUE(yes(manager_->EditRecord(db, &rtn), rtn));
  EXPECT_HRESULT_SUCCEEDED(manager_->WriteFieldAsString(db, 0, euro.get(), &rtn));
  EXPECT_EQ(rtn, VARIANT_FALSE) << "a character above 255 has no byte";
  EXPECT_EQ(last_error(db), KZ_PDB_ERR_COULD_NOT_CONVERT_STRING);
  EXPECT_EQ(first_byte(db), 0x80) << "a refused text changes nothing";
  ASSERT_TRUE(yes(manager_->WriteFieldAsString(db, 0, y_umlaut.get(), &rtn), rtn));
  EXPECT_EQ(first_byte(db), 0xFF);
}

// A look-alike byte would name another file or store other text: names and
// texts without an exact form in the code page are refused instead.
TEST_F(PdbManagerText, NamesAndTextsWithoutAnExactFormAreRefused) {
  if (GetACP() != 1252) GTEST_SKIP() << "the cases are those of code page 1252; this system uses " << GetACP();
  // Gives the second name a real look-alike. If that name were turned into "Om", opening or
  // deleting it would hit this database.
  ASSERT_TRUE(close(create(L"Om")));
  // The folder has to exist so that the first name, if its characters were replaced, would lead
  // through inner and back up to a place where a file could be made.
  ASSERT_TRUE(CreateDirectoryW(path(L"inner").c_str(), nullptr));
  const WCHAR* names[] = {
      L"inner\\\uFF0E\uFF0E\uFF3Cescaped",  // best fit: inner\..\escaped
      L"\u03A9m",                           // best fit: Om, which exists
      L"a\u65E5b",                          // no byte at all
  };
  for (size_t i = 0; i < std::size(names); ++i) {
    SCOPED_TRACE(::testing::Message() << "name " << i);
    Bstr full(path(names[i]).c_str());
    long db = -1;
    EXPECT_EQ(manager_->CreateDatabase(full.get(), kType, kCreator, &db), E_INVALIDARG);
    EXPECT_EQ(db, 0);
    // Set back to -1 so that the failing Open has to clear the handle itself.
    db = -1;
    EXPECT_EQ(manager_->Open(KZ_PDB_OPEN_STYLE_BY_FILENAME, full.get(), 0, 0, 0, 0, KZ_PDB_OPEN_MODE_READ, &db),
              E_INVALIDARG);
    EXPECT_EQ(db, 0);
    VARIANT_BOOL rtn = VARIANT_TRUE;
    EXPECT_EQ(manager_->DeleteDatabase(full.get(), 0, 0, &rtn), E_INVALIDARG);
    EXPECT_EQ(rtn, VARIANT_FALSE);
  }
  EXPECT_EQ(GetFileAttributesW(path(L"escaped.pdb").c_str()), INVALID_FILE_ATTRIBUTES) << "nothing made one folder up";
  EXPECT_NE(GetFileAttributesW(path(L"Om.pdb").c_str()), INVALID_FILE_ATTRIBUTES) << "the look-alike was not deleted";
  // TearDown deletes files but no subfolders, so this one must go here for the scratch folder to
  // be removable.
  RemoveDirectoryW(path(L"inner").c_str());

  long db = create(L"texts");
  start_record(db, L"word string");
  Bstr plain(L"ab");
  VARIANT_BOOL rtn = VARIANT_FALSE;
  ASSERT_TRUE(yes(manager_->WriteFieldAsString(db, 0, plain.get(), &rtn), rtn));
  for (const WCHAR* text : {L"a\u65E5b", L"\u03A9m"}) {
    // The second character's code tells the two texts apart in a failure message: 26085 for the
    // first, 109 (the letter m) for the second.
    SCOPED_TRACE(::testing::Message() << "text " << static_cast<int>(text[1]));
    Bstr refused(text);
    EXPECT_HRESULT_SUCCEEDED(manager_->WriteFieldAsString(db, 0, refused.get(), &rtn));
    EXPECT_EQ(rtn, VARIANT_FALSE);
    EXPECT_EQ(last_error(db), KZ_PDB_ERR_COULD_NOT_CONVERT_STRING);
    EXPECT_EQ(word(db), L"ab") << "a refused text changes nothing";
    // A search text that cannot be converted is an error of its own, not just a search without a
    // match, so the error code is checked along with rtn.
    EXPECT_HRESULT_SUCCEEDED(manager_->FindRecordByFieldAsString(db, 0, refused.get(), &rtn));
    EXPECT_EQ(rtn, VARIANT_FALSE);
    EXPECT_EQ(last_error(db), KZ_PDB_ERR_COULD_NOT_CONVERT_STRING);
  }
}

}  // namespace
}  // namespace pdbtest
