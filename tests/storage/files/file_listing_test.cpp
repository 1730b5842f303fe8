// Enumeration of files, directories and volumes; directory operations; mapped files.
#include <windows.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>

#include "tests/storage/files/file_test_fixture.h"

namespace {

using filetest::FileManagerTest;
using filetest::take;
using filetest::Text;
using filetest::write_bytes;
using kztest::Ref;

// Every name an enumeration gives, with how often it came.
template <class Next>
std::map<std::wstring, int> all_names(Next next) {
  std::map<std::wstring, int> seen;
  // The bound turns an enumeration that never ends into a failed comparison instead of a test that
  // hangs.
  for (int guard = 0; guard < 1000; ++guard) {
    BSTR name = nullptr;
    HRESULT hr = next(&name);
    // The only proper end is S_FALSE with a null name. An error code also stops the loop but fails
    // the test.
    if (hr != S_OK) {
      EXPECT_EQ(hr, S_FALSE);
      EXPECT_EQ(name, nullptr);
      break;
    }
    // Counting instead of collecting lets a comparison with 1 catch a name that is given twice.
    ++seen[take(name)];
  }
  return seen;
}

// The names are chosen to trip up loose matching: "alphabet.txt.bak" has ".txt" only in the
// middle, "folder.txt" has the right suffix but is a directory, and "inner.txt" lies one level
// down.
class FileListingTest : public FileManagerTest {
 protected:
  void SetUp() override {
    // This must come first, since the files below are placed in the scratch directory.
    FileManagerTest::SetUp();
    for (const wchar_t* name : {L"alpha.txt", L"beta.txt", L"gamma.dat", L"alphabet.txt.bak"}) {
      write_bytes(in_scratch(name), {1});
    }
    CreateDirectoryW(in_scratch(L"folder.txt").c_str(), nullptr);
    CreateDirectoryW(in_scratch(L"sub").c_str(), nullptr);
    write_bytes(in_scratch(L"sub\\inner.txt"), {2});
  }
};

TEST_F(FileListingTest, FileEnumerationSeesEveryMatchingFileOnce) {
  struct Case {
    const wchar_t* prefix;
    const wchar_t* suffix;
    std::map<std::wstring, int> paths;
  };
  // The prefix may carry a directory, as in "sub/", and only that directory is searched, so
  // "inner.txt" is missing from the first case. Results are full paths with backslashes, whatever
  // slash the prefix used.
  const Case cases[] = {
      {L"", L".txt", {{in_scratch(L"alpha.txt"), 1}, {in_scratch(L"beta.txt"), 1}}},
      {L"alpha", L"", {{in_scratch(L"alpha.txt"), 1}, {in_scratch(L"alphabet.txt.bak"), 1}}},
      {L"sub/", L".txt", {{in_scratch(L"sub\\inner.txt"), 1}}},
      {L"none", L"", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(std::wstring(c.prefix) + L"*" + c.suffix));
    long cookie = 0;
    // Starting succeeds even when nothing matches, as with "none"; the empty result shows only at
    // the first EnumNextFile.
    ASSERT_EQ(files_->EnumFirstFile(&cookie, Text(c.prefix), Text(c.suffix)), S_OK);
    EXPECT_NE(cookie, 0);
    EXPECT_EQ(all_names([&](BSTR* path) { return files_->EnumNextFile(cookie, path); }), c.paths);
    EXPECT_EQ(files_->EnumEndFile(cookie), S_OK);
  }
}

TEST_F(FileListingTest, CookiesThatWereEndedOrNeverGivenAreRefused) {
  long cookie = 0;
  ASSERT_EQ(files_->EnumFirstFile(&cookie, Text(L""), Text(L"")), S_OK);
  ASSERT_EQ(files_->EnumEndFile(cookie), S_OK);
  BSTR path = nullptr;
  // The first value was valid until EnumEndFile, and the other two were not handed out in this
  // test. Each is refused by file and volume calls alike.
  for (long stale : {cookie, 0L, 12345L}) {
    EXPECT_EQ(files_->EnumNextFile(stale, &path), E_INVALIDARG);
    EXPECT_EQ(files_->EnumEndFile(stale), E_INVALIDARG);
    EXPECT_EQ(files_->EnumNextVolume(stale, &path), E_INVALIDARG);
  }
  // A suffix that climbs out with ".." is refused at the start, before there is anything to
  // enumerate.
  EXPECT_EQ(files_->EnumFirstFile(&cookie, Text(L""), Text(L"..\\x")), E_INVALIDARG);
}

TEST_F(FileListingTest, VolumesFollowTheLogicalDriveMaskAndReset) {
  long cookie = 0;
  ASSERT_EQ(files_->EnumFirstVolume(&cookie), S_OK);
  auto next = [&](BSTR* volume) { return files_->EnumNextVolume(cookie, volume); };
  std::map<std::wstring, int> first = all_names(next);
  std::map<std::wstring, int> expected;
  DWORD mask = GetLogicalDrives();
  for (int letter = 0; letter < 26; ++letter) {
    // Bit 0 stands for A, so a mask of 0xC means drives C and D and gives "C:\" and "D:\".
    if (mask & (1u << letter)) expected[std::wstring(1, wchar_t(L'A' + letter)) + L":\\"] = 1;
  }
  EXPECT_EQ(first, expected);
  // The enumeration has already run to its end, and a reset must make the same cookie start over.
  ASSERT_EQ(files_->EnumResetVolume(cookie), S_OK);
  EXPECT_EQ(all_names(next), expected);
  EXPECT_EQ(files_->EnumEndVolume(cookie), S_OK);
  // Ending gives the cookie up for good, so a reset cannot revive it.
  EXPECT_EQ(files_->EnumResetVolume(cookie), E_INVALIDARG);
}

// Both enumerations run on one directory object at the same time, each with its own cookie. Names
// come without a path, unlike those from the manager's file enumeration.
TEST_F(FileListingTest, ADirectoryListsItsFilesAndSubdirectoriesApart) {
  Ref<IDirectory> directory;
  ASSERT_EQ(files_->OpenDirectory(Text(L"."), VARIANT_FALSE, directory.put()), S_OK);
  long files = 0;
  long directories = 0;
  ASSERT_EQ(directory->EnumFirstFile(&files), S_OK);
  ASSERT_EQ(directory->EnumFirstDirectory(&directories), S_OK);
  auto next_file = [&](BSTR* name) { return directory->EnumNextFile(files, name); };
  auto next_directory = [&](BSTR* name) { return directory->EnumNextDirectory(directories, name); };
  const std::map<std::wstring, int> expected_files = {
      {L"alpha.txt", 1}, {L"alphabet.txt.bak", 1}, {L"beta.txt", 1}, {L"gamma.dat", 1}};
  EXPECT_EQ(all_names(next_file), expected_files);
  EXPECT_EQ(all_names(next_directory), (std::map<std::wstring, int>{{L"folder.txt", 1}, {L"sub", 1}}));
  ASSERT_EQ(directory->EnumResetFile(files), S_OK);
  EXPECT_EQ(all_names(next_file), expected_files);
  BSTR name = nullptr;
  EXPECT_EQ(directory->EnumNextDirectory(files, &name), E_INVALIDARG) << "a file cookie is no directory cookie";
  EXPECT_EQ(directory->EnumEndFile(files), S_OK);
  EXPECT_EQ(directory->EnumEndDirectory(directories), S_OK);
}

TEST_F(FileListingTest, SubdirectoriesAreOneLevelDown) {
  Ref<IDirectory> directory;
  // VARIANT_TRUE asks for the directory to be created, as the fixture has none called "made".
  ASSERT_EQ(files_->OpenDirectory(Text(L"made"), VARIANT_TRUE, directory.put()), S_OK);
  Ref<IDirectory> child;
  EXPECT_EQ(directory->CreateSubdirectory(Text(L"child"), child.put()), S_OK);
  EXPECT_NE(GetFileAttributesW(in_scratch(L"made\\child").c_str()), INVALID_FILE_ATTRIBUTES);
  // A child must be one plain name. The list covers climbing out, a nested path, the parent
  // itself, no name, and a drive prefix, which Windows would resolve away from this directory.
  for (const wchar_t* name : {L"..\\escape", L"a/b", L"..", L"", L"C:x"}) {
    EXPECT_EQ(directory->CreateSubdirectory(Text(name), child.put()), E_INVALIDARG)
        << testing::PrintToString(std::wstring(name));
  }
  EXPECT_EQ(GetFileAttributesW(in_scratch(L"escape").c_str()), INVALID_FILE_ATTRIBUTES);
}

TEST_F(FileListingTest, OpeningADirectoryNeedsOneThatExistsUnlessAskedToCreate) {
  Ref<IDirectory> directory;
  EXPECT_EQ(files_->OpenDirectory(Text(L"absent"), VARIANT_FALSE, directory.put()), E_FAIL);
  // Being allowed to create does not mean replacing a file of that name.
  EXPECT_EQ(files_->OpenDirectory(Text(L"alpha.txt"), VARIANT_TRUE, directory.put()), E_FAIL)
      << "a file is no directory";
  EXPECT_FALSE(directory);
  // Unlike a failed file open, a failed directory open tells the reporter nothing.
  EXPECT_TRUE(reporter_.reports().empty());
}

TEST_F(FileListingTest, DirectoriesAreCopiedWholeButNeverIntoThemselves) {
  ASSERT_EQ(files_->CopyDirectory(Text(L"sub"), Text(L"copy"), VARIANT_FALSE), S_OK);
  EXPECT_EQ(filetest::file_bytes(in_scratch(L"copy\\inner.txt")), std::vector<unsigned char>{2});
  // Changing the source makes the next two copies tell apart: 2 stays in the copy while
  // overwriting is off, and 3 arrives once it is on.
  write_bytes(in_scratch(L"sub\\inner.txt"), {3});
  EXPECT_EQ(files_->CopyDirectory(Text(L"sub"), Text(L"copy"), VARIANT_FALSE), E_FAIL) << "existing files are kept";
  EXPECT_EQ(files_->CopyDirectory(Text(L"sub"), Text(L"copy"), VARIANT_TRUE), S_OK);
  EXPECT_EQ(filetest::file_bytes(in_scratch(L"copy\\inner.txt")), std::vector<unsigned char>{3});
  // A copy into its own subtree could go on finding what it has just made. It is refused before
  // the target is created, which the next check confirms.
  EXPECT_EQ(files_->CopyDirectory(Text(L"sub"), Text(L"sub\\deeper"), VARIANT_TRUE), E_INVALIDARG);
  EXPECT_EQ(GetFileAttributesW(in_scratch(L"sub\\deeper").c_str()), INVALID_FILE_ATTRIBUTES);
}

// The steps build on each other: gamma.dat moves into "sub", "sub" becomes "moved", and both files
// in it must go before the directory itself can be deleted.
TEST_F(FileListingTest, FilesAndDirectoriesAreMovedCopiedAndDeleted) {
  EXPECT_EQ(files_->CopyFile(Text(L"alpha.txt"), Text(L"beta.txt"), VARIANT_FALSE), E_FAIL);
  EXPECT_EQ(files_->CopyFile(Text(L"alpha.txt"), Text(L"beta.txt"), VARIANT_TRUE), S_OK);
  EXPECT_EQ(files_->MoveFile(Text(L"gamma.dat"), Text(L"sub/gamma.dat")), S_OK);
  EXPECT_NE(GetFileAttributesW(in_scratch(L"sub\\gamma.dat").c_str()), INVALID_FILE_ATTRIBUTES);
  EXPECT_EQ(files_->MoveDirectory(Text(L"sub"), Text(L"moved")), S_OK);
  EXPECT_EQ(files_->DeleteDirectory(Text(L"moved")), E_FAIL) << "only an empty directory is removed";
  EXPECT_EQ(files_->DeleteFile(Text(L"moved\\gamma.dat")), S_OK);
  EXPECT_EQ(files_->DeleteFile(Text(L"moved\\inner.txt")), S_OK);
  EXPECT_EQ(files_->DeleteDirectory(Text(L"moved")), S_OK);
  EXPECT_EQ(files_->DeleteFile(Text(L"moved\\inner.txt")), E_FAIL);
}

TEST_F(FileManagerTest, AMappedFileShowsItsBytesAndAnEmptyOneNone) {
  write_bytes(in_scratch(L"mapped.bin"), {'m', 'a', 'p'});
  write_bytes(in_scratch(L"empty.bin"), {});
  Ref<IMemoryMappedFile> mapped;
  ASSERT_EQ(files_->OpenMapped(Text(L"mapped.bin"), mapped.put()), S_OK);
  long address = 0;
  long size = 0;
  ASSERT_EQ(mapped->get_ptr(&address), S_OK);
  ASSERT_EQ(mapped->get_Size(&size), S_OK);
  // This has to stop the test on failure, because the comparison below reads three bytes at the
  // address.
  ASSERT_EQ(size, 3);
  EXPECT_EQ(std::memcmp(reinterpret_cast<const void*>(static_cast<INT_PTR>(address)), "map", 3), 0);
  Ref<IMemoryMappedFile> empty;
  ASSERT_EQ(files_->OpenMapped(Text(L"empty.bin"), empty.put()), S_OK);
  // Both variables still hold the values of the first file, so the zeros below prove that the
  // calls wrote them. Windows cannot map a file of length zero, which is why an empty file opens
  // with no address.
  empty->get_ptr(&address);
  empty->get_Size(&size);
  EXPECT_EQ(address, 0);
  EXPECT_EQ(size, 0);
}

}  // namespace
