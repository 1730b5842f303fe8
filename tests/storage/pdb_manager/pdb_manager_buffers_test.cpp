// Record buffers in the device layout and, with the Visual Basic 6 run-time's
// library loaded, in the desktop layout.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "tests/storage/pdb_manager/pdb_manager_fixture.h"

namespace pdbtest {
namespace {

// Pairs of field name and type in the order of Member, so an enumerator is also the field number
// that the tests pass to the manager.
constexpr WCHAR kFields[] = L"flag boolean count integer name string when date amount double";
enum Member { kFlag, kCount, kName, kWhen, kAmount, kMembers };

// Where each member lies in one structure, indexed by Member; size is the distance from one
// structure to the next in a bulk buffer. Strings take four bytes in both layouts, as pointers do
// in a 32-bit process.
struct Layout {
  const char* name;
  bool desktop;
  size_t offsets[kMembers];
  size_t size;
};

// Device: 1-byte Boolean, string and date as 4-byte references. Desktop: 2-byte
// Boolean, automation string, 8-byte automation date.
const Layout kLayouts[] = {
    {"device", false, {0, 2, 4, 8, 12}, 20},
    {"desktop", true, {0, 2, 4, 8, 16}, 24},
};

// Above the signed 32-bit maximum of 2147483647, so a date handled as signed seconds would show up
// as wrong.
constexpr uint32_t kPalmSeconds = 3000000000u;
// The same moment in days: 3000000000 / 86400 is about 34722.22, and adding 1462 moves the start
// from 1 January 1904 to the automation day zero, 30 December 1899, giving about 36184.22.
const DATE kAutomationDate = 1462.0 + kPalmSeconds / 86400.0;

class PdbManagerBuffers : public PdbManagerTest, public ::testing::WithParamInterface<Layout> {
 protected:
  // The library is loaded before the base fixture sets up and freed after it is torn down, so it
  // stays in the process for as long as the fixture is in use.
  void SetUp() override {
    if (layout().desktop) {
      stand_in_ = LoadLibraryW((kztest::program_folder() + L"\\msvbvm60.dll").c_str());
      ASSERT_NE(stand_in_, nullptr);
    }
    PdbManagerTest::SetUp();
  }
  void TearDown() override {
    PdbManagerTest::TearDown();
    if (stand_in_) FreeLibrary(stand_in_);
  }
  const Layout& layout() const { return GetParam(); }

  template <typename T>
  T& at(std::vector<uint8_t>& buffer, size_t record, Member member) {
    // For example, the date of record 2 in the device layout lies at 2 * 20 + 8 = 48. T must be
    // the type that the current layout stores there, as nothing checks it.
    return *reinterpret_cast<T*>(&buffer[record * layout().size + layout().offsets[member]]);
  }
  // Fills record 0 only. The string created here belongs to the buffer, so the test must call
  // release_names once it is done with it.
  void fill(std::vector<uint8_t>& buffer, short count, const WCHAR* name) {
    if (layout().desktop) {
      at<short>(buffer, 0, kFlag) = VARIANT_TRUE;
      at<BSTR>(buffer, 0, kName) = SysAllocString(name);
      at<DATE>(buffer, 0, kWhen) = kAutomationDate;
    } else {
      // True is 255 in the single device byte but VARIANT_TRUE, which is -1, in the two desktop
      // bytes; both must read back as VARIANT_TRUE.
      at<uint8_t>(buffer, 0, kFlag) = 255;
      ASSERT_HRESULT_SUCCEEDED(
          host_.runtime()->CreateStringW(name, static_cast<UINT>(wcslen(name)), &at<HostString*>(buffer, 0, kName)));
      at<uint32_t>(buffer, 0, kWhen) = kPalmSeconds;
    }
    at<short>(buffer, 0, kCount) = count;
    at<double>(buffer, 0, kAmount) = 2.5;
  }
  std::wstring name_in(std::vector<uint8_t>& buffer, size_t record) {
    if (layout().desktop) {
      BSTR text = at<BSTR>(buffer, record, kName);
      // A null string gives a marker instead of an empty text, so a test can tell a slot never
      // filled from one holding an empty string.
      return text ? std::wstring(text, SysStringLen(text)) : L"<none>";
    }
    HostString* text = at<HostString*>(buffer, record, kName);
    if (!text) return L"<none>";
    const WCHAR* wide = nullptr;
    EXPECT_HRESULT_SUCCEEDED(text->LockWide(&wide));
    // Copied while the text is still locked, so the result does not depend on the pointer after
    // the unlock.
    std::wstring result(wide, text->Length());
    text->UnlockWide();
    return result;
  }
  // Visits every structure the buffer has room for, filled or not. Unused slots hold null, which
  // SysFreeString accepts and the device branch tests for, so the buffer must start zeroed.
  void release_names(std::vector<uint8_t>& buffer) {
    for (size_t record = 0; record < buffer.size() / layout().size; ++record) {
      if (layout().desktop) {
        SysFreeString(at<BSTR>(buffer, record, kName));
      } else if (HostString* text = at<HostString*>(buffer, record, kName)) {
        text->Release();
      }
    }
  }

 private:
  HMODULE stand_in_ = nullptr;
};

TEST_P(PdbManagerBuffers, WriteRecordPutsEachMemberIntoItsField) {
  long db = create(L"written");
  start_record(db, kFields);
  std::vector<uint8_t> buffer(layout().size);
  fill(buffer, -7, L"Ada");
  VARIANT_BOOL rtn = VARIANT_FALSE;
  // The interface takes the buffer's address as a long, which is 32 bits on Windows, so the cast
  // keeps the whole address only in a 32-bit process.
  ASSERT_TRUE(yes(manager_->WriteRecord(db, static_cast<long>(reinterpret_cast<INT_PTR>(buffer.data())), &rtn), rtn))
      << last_error(db);
  // Released before the fields are read back, so the checks below cannot pass by way of the
  // buffer's own string.
  release_names(buffer);

  VARIANT_BOOL flag = VARIANT_FALSE;
  short count = 0;
  Bstr name;
  DATE when = 0;
  double amount = 0;
  EXPECT_HRESULT_SUCCEEDED(manager_->GetFieldAsBoolean(db, 0, &flag));
  EXPECT_HRESULT_SUCCEEDED(manager_->GetFieldAsInteger(db, 1, &count));
  EXPECT_HRESULT_SUCCEEDED(manager_->GetFieldAsString(db, 2, name.put()));
  EXPECT_HRESULT_SUCCEEDED(manager_->GetFieldAsDate(db, 3, &when));
  EXPECT_HRESULT_SUCCEEDED(manager_->GetFieldAsDouble(db, 4, &amount));
  EXPECT_EQ(flag, VARIANT_TRUE);
  EXPECT_EQ(count, -7);
  EXPECT_EQ(name.text(), L"Ada");
  // Dates are compared to within half a second, expressed as a fraction of a day, because the
  // fractional day is not exact in a double.
  EXPECT_NEAR(when, kAutomationDate, 0.5 / 86400);
  EXPECT_EQ(amount, 2.5);
}

TEST_P(PdbManagerBuffers, BulkReadFillsConsecutiveStructures) {
  long db = create(L"bulk");
  const WCHAR* names[] = {L"one", L"two", L"three"};
  for (short i = 0; i < 3; ++i) {
    // The first record comes with the schema from start_record; the later ones are created from
    // the schema the database then has.
    if (i == 0) start_record(db, kFields);
    VARIANT_BOOL rtn = VARIANT_FALSE;
    if (i > 0) {
      ASSERT_TRUE(yes(manager_->CreateRecordBySchema(db, &rtn), rtn));
    }
    Bstr name(names[i]);
    ASSERT_TRUE(yes(manager_->WriteFieldAsInteger(db, 1, static_cast<short>(i + 1), &rtn), rtn));
    ASSERT_TRUE(yes(manager_->WriteFieldAsString(db, 2, name.get(), &rtn), rtn));
    ASSERT_TRUE(yes(manager_->WriteFieldAsDate(db, 3, kAutomationDate, &rtn), rtn));
    update(db);
  }
  VARIANT_BOOL rtn = VARIANT_FALSE;
  ASSERT_TRUE(yes(manager_->MoveFirst(db, &rtn), rtn));
  // Room for five structures while only three records exist: the call asks for five and must
  // report three, leaving the last two slots zeroed.
  std::vector<uint8_t> buffer(layout().size * 5);
  long read = 0;
  ASSERT_HRESULT_SUCCEEDED(
      manager_->BulkRead(db, 5, static_cast<long>(reinterpret_cast<INT_PTR>(buffer.data())), &read));
  EXPECT_EQ(read, 3);
  for (size_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(at<short>(buffer, i, kCount), static_cast<short>(i + 1));
    EXPECT_EQ(name_in(buffer, i), names[i]);
    if (layout().desktop) {
      EXPECT_NEAR(at<DATE>(buffer, i, kWhen), kAutomationDate, 0.5 / 86400);
    } else {
      EXPECT_EQ(at<uint32_t>(buffer, i, kWhen), kPalmSeconds);
    }
  }
  EXPECT_EQ(name_in(buffer, 3), L"<none>") << "nothing is written past the records read";
  release_names(buffer);
}

TEST_P(PdbManagerBuffers, ReadRecordReplacesTheStringItFinds) {
  long db = create(L"reread");
  start_record(db, kFields);
  std::vector<uint8_t> buffer(layout().size);
  fill(buffer, 3, L"first");
  VARIANT_BOOL rtn = VARIANT_FALSE;
  long address = static_cast<long>(reinterpret_cast<INT_PTR>(buffer.data()));
  ASSERT_TRUE(yes(manager_->WriteRecord(db, address, &rtn), rtn));
  // The buffer still holds its own "first" while the record's field changes to "second", so
  // ReadRecord meets a string already in the slot it has to fill. The count, not touched in
  // between, must come back as 3.
  Bstr other(L"second");
  ASSERT_TRUE(yes(manager_->WriteFieldAsString(db, 2, other.get(), &rtn), rtn));
  ASSERT_TRUE(yes(manager_->ReadRecord(db, address, &rtn), rtn)) << last_error(db);
  EXPECT_EQ(name_in(buffer, 0), L"second");
  EXPECT_EQ(at<short>(buffer, 0, kCount), 3);
  release_names(buffer);
}

TEST_P(PdbManagerBuffers, AZeroBufferIsAnInvalidParameter) {
  long db = create(L"nobuffer");
  start_record(db, kFields);
  // Starts as true, so the check for false passes only if the call writes the result. The HRESULT
  // still reports success; the failure shows in the result and in the last error.
  VARIANT_BOOL rtn = VARIANT_TRUE;
  EXPECT_HRESULT_SUCCEEDED(manager_->WriteRecord(db, 0, &rtn));
  EXPECT_EQ(rtn, VARIANT_FALSE);
  EXPECT_EQ(last_error(db), KZ_PDB_ERR_INVALID_PARAM);
}

// Runs each test once per layout, with the layout's name as the suffix; GoogleTest accepts only
// letters, digits and underscores there.
INSTANTIATE_TEST_SUITE_P(Layouts, PdbManagerBuffers, ::testing::ValuesIn(kLayouts),
                         [](const ::testing::TestParamInfo<Layout>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace pdbtest
