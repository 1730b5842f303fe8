// Files beside a database that look like what a save leaves, planted or left
// by earlier versions, through the manager under Wine (whose file deletion
// follows links): no open reads, writes, renames or deletes any of them, every
// open gives the database as it is, and a save afterwards touches none of them
// but a replacement that is provably its own.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "storage/pdb/replacement_name.h"
#include "tests/storage/pdb/earlier_journal.h"
#include "tests/storage/pdb_manager/host_side.h"
#include "tests/storage/pdb_manager/pdb_manager_fixture.h"

namespace pdbtest {
namespace {

using kz::pdb::testing::earlier_journal;

void write_file(const std::wstring& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path.c_str(), std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// A file that cannot be opened gives an empty vector, the same as an empty file.
std::vector<uint8_t> read_file(const std::wstring& path) {
  std::ifstream in(path.c_str(), std::ios::binary);
  return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

class PdbManagerLeftovers : public PdbManagerTest {
 protected:
  // A database of the values given, closed.
  void make_database(const WCHAR* name, const std::vector<long>& values) {
    long db = create(name);
    start_record(db, L"value long");
    VARIANT_BOOL rtn = VARIANT_FALSE;
    for (size_t i = 0; i < values.size(); ++i) {
      // start_record has already begun the first record, so only later values need a new one: {1}
      // skips this call, {1, 2} makes it once.
      if (i > 0) {
        ASSERT_TRUE(yes(manager_->CreateRecordBySchema(db, &rtn), rtn));
      }
      ASSERT_TRUE(yes(manager_->WriteFieldAsLong(db, 0, values[i], &rtn), rtn));
      update(db);
    }
    ASSERT_TRUE(close(db));
  }
  std::vector<long> values_of(long db) {
    std::vector<long> values;
    VARIANT_BOOL rtn = VARIANT_FALSE;
    for (long i = 0; i < record_count(db); ++i) {
      // A failed read leaves -1 in the list, so the caller's comparison shows which record went
      // wrong.
      long value = -1;
      EXPECT_TRUE(yes(manager_->GotoIndex(db, i, &rtn), rtn));
      EXPECT_HRESULT_SUCCEEDED(manager_->GetFieldAsLong(db, 0, &value));
      values.push_back(value);
    }
    return values;
  }
  // Where the next save of test.pdb makes its replacement.
  std::wstring replacement() {
    // Asking for attributes alone, with all sharing allowed, is enough to get the file's index.
    // The database must already exist.
    HANDLE look = CreateFileW(path(L"test.pdb").c_str(), FILE_READ_ATTRIBUTES,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING, 0, nullptr);
    BY_HANDLE_FILE_INFORMATION info{};
    EXPECT_TRUE(GetFileInformationByHandle(look, &info));
    CloseHandle(look);
    // The shift binds tighter than the |, so a high part of 1 and a low part of 2 give
    // 0x100000002.
    uint64_t file = static_cast<uint64_t>(info.nFileIndexHigh) << 32 | info.nFileIndexLow;
    std::string name = kz::pdb::replacement_name(file, 0);
    return path(std::wstring(name.begin(), name.end()).c_str());
  }
};

// Every entry under the folder as the host sees it: what a file holds, where a link points.
std::vector<std::string> snapshot(const HostFolder& folder, const std::string& leave_out = "") {
  std::string listing;
  // Links are tested first because -d follows them and would list a link to a folder as a folder.
  // Files are shown by checksum and size, so changed content shows up as well as a changed name;
  // sorting makes two listings comparable line by line.
  run_on_host("cd '" + folder.host() +
                  "' && find . -mindepth 1 | sort | while read f; do if [ -L \"$f\" ]; then echo \"$f -> $(readlink "
                  "\"$f\")\"; elif [ -d \"$f\" ]; then echo \"$f/\"; else echo \"$f $(cksum < \"$f\")\"; fi; done",
              &listing);
  std::vector<std::string> lines;
  std::istringstream in(listing);
  // The added space ends the name: leaving out ./data/test.pdb drops that file's line but keeps
  // ./data/test.pdb.kzsave.
  for (std::string line; std::getline(in, line);)
    if (leave_out.empty() || line.compare(0, leave_out.size() + 1, leave_out + " ") != 0) lines.push_back(line);
  return lines;
}

// Each case builds a database holding 1, 2, 3, plants one thing beside it and takes a snapshot. It
// then opens the database for reading and for writing, comparing snapshots each time, and finally
// changes the first record and closes, which is when the save happens.
TEST_F(PdbManagerLeftovers, NoOpenTouchesWhatLiesBesideTheDatabase) {
  struct Case {
    const char* what;
    // Runs once the database is complete and closed, since some cases need its file index to name
    // the replacement.
    std::function<void(const HostFolder&)> plant;
    bool save_takes_it_up = false;  // a plain file of ours at the replacement's name
    bool read_only_folder = false;
  };
  // The lambdas below capture these by reference: other and older are still empty when the table
  // is built and are filled anew in each round, before plant runs.
  std::vector<uint8_t> other, older, noise(600);
  // The fixed seed gives the same noise on every run.
  std::mt19937 random(27);
  for (uint8_t& byte : noise) byte = static_cast<uint8_t>(random());
  auto host_name = [this](const std::wstring& windows) {
    std::wstring name = windows.substr(windows.find_last_of(L'\\') + 1);
    return std::string(name.begin(), name.end());
  };
  const Case cases[] = {
      {"another database's journal", [&](const HostFolder&) { write_file(path(L"test.pdb.kzsave"), earlier_journal(other)); }},
      {"random bytes with a valid trailer",
       [&](const HostFolder&) { write_file(path(L"test.pdb.kzsave"), earlier_journal(noise)); }},
      {"the journal of an older save", [&](const HostFolder&) { write_file(path(L"test.pdb.kzsave"), earlier_journal(older)); }},
      {"a link planted as the journal",
       [&](const HostFolder& folder) {
         // The target is relative to the link's own folder, so it leads to the real file
         // data/elsewhere/precious. Writing or deleting through the link would therefore show in
         // the snapshot.
         ASSERT_EQ(run_on_host("ln -s elsewhere/precious '" + folder.host("data/test.pdb.kzsave") + "'"), 0);
       }},
      {"a link planted as the replacement",
       [&](const HostFolder& folder) {
         ASSERT_EQ(run_on_host("ln -s elsewhere/precious '" + folder.host("data/" + host_name(replacement())) + "'"), 0);
       }},
      {"a second name of another file planted as the replacement",
       [&](const HostFolder&) { ASSERT_TRUE(CreateHardLinkW(replacement().c_str(), path(L"elsewhere\\precious").c_str(), nullptr)); }},
      {"a folder planted as the replacement",
       [&](const HostFolder&) { ASSERT_TRUE(CreateDirectoryW(replacement().c_str(), nullptr)); }},
      {"a replacement a killed save left", [&](const HostFolder&) { write_file(replacement(), older); }, true},
      {"a complete journal in a folder that may not be written",
       [&](const HostFolder&) { write_file(path(L"test.pdb.kzsave"), earlier_journal(older)); }, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Made anew for each case and removed at the end of the round, also on continue, so nothing
    // planted reaches the next case.
    HostFolder scratch;
    CreateDirectoryW(scratch.path(L"data").c_str(), nullptr);
    // The folder needs a mount of its own to be made read-only later. This must come before any
    // file is put in it, as the mount would hide what was there.
    if (c.read_only_folder &&
        run_on_host("mount -t tmpfs -o size=1m tmpfs '" + scratch.host("data") + "'") != 0) {
      std::printf("skipped \"%s\": cannot mount a folder of its own (the tests run as root in CI)\n", c.what);
      continue;
    }
    work_in(scratch.path(L"data"));
    CreateDirectoryW(path(L"elsewhere").c_str(), nullptr);
    write_file(path(L"elsewhere\\precious"), {'p', 'r', 'e', 'c', 'i', 'o', 'u', 's'});
    make_database(L"other", {9});
    other = read_file(path(L"other.pdb"));
    make_database(L"test", {1});
    // Taken while the database holds only 1. If an open took up this older image, the values would
    // read {1} instead of {1, 2, 3}; with the other database's image they would read {9}.
    older = read_file(path(L"test.pdb"));
    long db = open(L"test");
    ASSERT_NE(db, 0);
    VARIANT_BOOL rtn = VARIANT_FALSE;
    for (long value : {2, 3}) {
      ASSERT_TRUE(yes(manager_->CreateRecordBySchema(db, &rtn), rtn));
      ASSERT_TRUE(yes(manager_->WriteFieldAsLong(db, 0, value, &rtn), rtn));
      update(db);
    }
    ASSERT_TRUE(close(db));
    // The name comes from the file's index, which can change when a save puts a new file in place,
    // so it is worked out before the save under test.
    std::wstring replacement_path = replacement();
    c.plant(scratch);
    if (c.read_only_folder) {
      std::string database = scratch.host("data/test.pdb");
      // Binding the database onto itself gives it a mount of its own, which stays writable when
      // the folder's mount turns read-only. The bind has to come first. After this no file can be
      // made beside the database, though the database itself can still be opened for writing.
      ASSERT_EQ(run_on_host("mount --bind '" + database + "' '" + database + "' && mount -o remount,bind,ro '" +
                            scratch.host("data") + "'"),
                0);
    }
    // Taken after planting and remounting, so it is the state that the opens must leave unchanged,
    // the database's own checksum included.
    const std::vector<std::string> planted = snapshot(scratch);

    db = open(L"test", KZ_PDB_OPEN_MODE_READ);
    ASSERT_NE(db, 0) << "open for reading";
    EXPECT_EQ(values_of(db), (std::vector<long>{1, 2, 3}));
    EXPECT_TRUE(close(db));
    EXPECT_EQ(snapshot(scratch), planted) << "after an open for reading";
    db = open(L"test");
    ASSERT_NE(db, 0) << "open for writing";
    EXPECT_EQ(values_of(db), (std::vector<long>{1, 2, 3}));
    // Checked while the database is still open and before any edit, so a change seen here comes
    // from the open or the reads, not from a save.
    EXPECT_EQ(snapshot(scratch), planted) << "after an open for writing";
    ASSERT_TRUE(yes(manager_->GotoIndex(db, 0, &rtn), rtn));
    ASSERT_TRUE(yes(manager_->EditRecord(db, &rtn), rtn));
    ASSERT_TRUE(yes(manager_->WriteFieldAsLong(db, 0, 5, &rtn), rtn));
    update(db);
    // The answer is kept instead of asserted because the read-only case expects False. The closed
    // handle must still give the reason through last_error.
    bool saved = close(db);
    if (c.read_only_folder) {
      EXPECT_FALSE(saved);
      EXPECT_EQ(last_error(db), KZ_PDB_ERR_DATABASE_NOT_OPEN_FOR_WRITING);
      EXPECT_EQ(snapshot(scratch), planted) << "after the failed save";
      continue;
    }
    EXPECT_TRUE(saved) << last_error(db);
    std::vector<std::string> after = snapshot(scratch, "./data/test.pdb");
    // The database's own line is dropped from both lists, as its content has rightly changed. For
    // a case with save_takes_it_up the planted replacement is dropped from the expected list only,
    // so the file must be gone after the save.
    std::vector<std::string> expected = planted;
    std::string own = "./data/" + host_name(replacement_path) + " ";
    expected.erase(std::remove_if(expected.begin(), expected.end(),
                                  [&](const std::string& line) {
                                    // 16 is the length of "./data/test.pdb " with its closing
                                    // space, which keeps the line of test.pdb.kzsave in the list.
                                    return line.compare(0, 16, "./data/test.pdb ") == 0 ||
                                           (c.save_takes_it_up && line.compare(0, own.size(), own) == 0);
                                  }),
                   expected.end());
    EXPECT_EQ(after, expected) << "the save leaves all but its own replacement alone";
    // A fresh open shows that the edit reached the file: the first value went from 1 to 5 and the
    // others stayed.
    db = open(L"test", KZ_PDB_OPEN_MODE_READ);
    EXPECT_EQ(values_of(db), (std::vector<long>{5, 2, 3}));
    EXPECT_TRUE(close(db));
  }
}

}  // namespace
}  // namespace pdbtest
