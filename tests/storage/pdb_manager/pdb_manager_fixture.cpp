/*
 * Gives a test a manager object created through the module and a folder for its databases, and
 * wraps the manager's calls so that tests deal in names, handles and plain values. SetUp makes the
 * folder before the manager; TearDown releases the manager before it deletes the files. Where a
 * call has a VARIANT_BOOL answer, both that and the HRESULT must be good, and a handle of 0 stands
 * for no database.
 */
#include "tests/storage/pdb_manager/pdb_manager_fixture.h"

namespace pdbtest {

void PdbManagerTest::SetUp() {
  ModuleTest::SetUp();
  if (own_folder_) {
    WCHAR temp[MAX_PATH];
    ASSERT_NE(GetTempPathW(MAX_PATH, temp), 0u);
    // Process ids come back: a folder left by a killed process may carry this one's.
    static int sequence = 0;
    bool made = false;
    for (int attempt = 0; attempt < 1000 && !made; ++attempt) {
      // GetTempPathW ends its answer with a backslash, so none is added here. The static counter
      // keeps rising over the tests of one process: kz-pdbm-1234-1, then kz-pdbm-1234-2.
      folder_ = std::wstring(temp) + L"kz-pdbm-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
                std::to_wstring(++sequence);
      made = CreateDirectoryW(folder_.c_str(), nullptr) != 0;
      if (!made && GetLastError() != ERROR_ALREADY_EXISTS) break;
    }
    ASSERT_TRUE(made) << "no scratch folder";
  }
  make_manager();
}

void PdbManagerTest::work_in(const std::wstring& folder) {
  // RemoveDirectoryW takes away only an empty folder, so call this before making a database.
  // Clearing own_folder_ then keeps TearDown and later calls from removing the caller's folder.
  if (own_folder_) RemoveDirectoryW(folder_.c_str());
  own_folder_ = false;
  folder_ = folder;
}

void PdbManagerTest::make_manager() { ASSERT_HRESULT_SUCCEEDED(host_.create(L"CPDBManager", manager_.put())); }

// The manager goes first: it holds the files open.
void PdbManagerTest::TearDown() {
  manager_.reset();
  if (!own_folder_ || folder_.empty()) return;
  WIN32_FIND_DATAW found;
  HANDLE search = FindFirstFileW(path(L"*").c_str(), &found);
  if (search != INVALID_HANDLE_VALUE) {
    do {
      // The search also returns . and .., on which DeleteFileW merely fails.
      DeleteFileW(path(found.cFileName).c_str());
    } while (FindNextFileW(search, &found));
    FindClose(search);
  }
  RemoveDirectoryW(folder_.c_str());
}

long PdbManagerTest::create(const WCHAR* name) {
  Bstr full(path(name).c_str());
  long db = 0;
  EXPECT_HRESULT_SUCCEEDED(manager_->CreateDatabase(full.get(), kType, kCreator, &db));
  EXPECT_NE(db, 0) << "cannot create " << name;
  return db;
}

long PdbManagerTest::open(const WCHAR* name, long mode) {
  Bstr full(path(name).c_str());
  long db = 0;
  EXPECT_HRESULT_SUCCEEDED(manager_->Open(KZ_PDB_OPEN_STYLE_BY_FILENAME, full.get(), 0, 0, kType, kCreator,
                                          static_cast<OpenModesConstants>(mode), &db));
  return db;
}

bool PdbManagerTest::close(long db) {
  VARIANT_BOOL rtn = VARIANT_FALSE;
  return yes(manager_->Close(db, &rtn), rtn);
}

long PdbManagerTest::last_error(long db) {
  ErrorsConstants error = KZ_PDB_ERR_UNKNOWN;
  EXPECT_HRESULT_SUCCEEDED(manager_->GetLastError(db, &error));
  return error;
}

long PdbManagerTest::record_count(long db) {
  long count = -1;
  EXPECT_HRESULT_SUCCEEDED(manager_->NumRecords(db, &count));
  return count;
}

void PdbManagerTest::start_record(long db, const WCHAR* fields) {
  Bstr table(L"test"), definition(fields);
  VARIANT_BOOL rtn = VARIANT_FALSE;
  ASSERT_TRUE(yes(manager_->CreateTable(db, table.get(), definition.get(), &rtn), rtn)) << last_error(db);
  ASSERT_TRUE(yes(manager_->CreateRecordBySchema(db, &rtn), rtn)) << last_error(db);
}

void PdbManagerTest::update(long db) {
  VARIANT_BOOL rtn = VARIANT_FALSE;
  ASSERT_TRUE(yes(manager_->UpdateRecord(db, &rtn), rtn)) << last_error(db);
}

}  // namespace pdbtest
