// The sample applications, run as a user runs them: the notes keeper stores its
// database in a folder, finds it again on the next run, and exports a text file.
#include <windows.h>
#include <gtest/gtest.h>
#include <fstream>
#include <iterator>
#include <string>

#include "tests/host/kzrun/script_process.h"

namespace kztest {
namespace {

// Runs the notes script twice on one folder under the temp path and compares the printed list and
// the exported file. The folder's two files are deleted first, because the first run has to start
// without a database. The second run relies on what the first one saved, so their order is fixed.
std::wstring fresh_folder() {
  WCHAR temp[MAX_PATH];
  GetTempPathW(MAX_PATH, temp);
  std::wstring folder = std::wstring(temp) + L"kz_notes_example";
  DeleteFileW((folder + L"\\notes.pdb").c_str());
  DeleteFileW((folder + L"\\notes.txt").c_str());
  CreateDirectoryW(folder.c_str(), nullptr);
  return folder;
}

// Binary mode keeps the \r\n pairs that the expected text spells out. A file that cannot be opened
// reads as empty, which fails the comparison.
std::string file_text(const std::wstring& path) {
  std::ifstream in(std::string(path.begin(), path.end()), std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST(NotesExample, KeepsItsNotesFromOneRunToTheNext) {
  std::wstring folder = fresh_folder();
  // The order is by title: the priorities run 2, 1, 3, 2.
  const char* sorted =
      "[ ] Answer letters (priority 2)\n[ ] Buy coffee (priority 1)\n"
      "[ ] Call the garage (priority 3)\n[ ] Water the plants (priority 2)\n";
  ScriptResult first = run_source_script(L"examples/notes.vbs", {folder});
  ASSERT_TRUE(first.finished);
  EXPECT_EQ(first.exit_code, 0u) << first.output << first.errors;
  EXPECT_NE(first.output.find("with 4 notes\n"), std::string::npos) << first.output;
  EXPECT_NE(first.output.find(sorted), std::string::npos) << first.output;

  ScriptResult second = run_source_script(L"examples/notes.vbs", {folder});
  ASSERT_TRUE(second.finished);
  EXPECT_EQ(second.exit_code, 0u) << second.errors;
  EXPECT_EQ(second.output.find("Started"), std::string::npos) << "the second run finds the saved database";
  // The first run listed this note with [ ], so the mark shows a changed state.
  EXPECT_NE(second.output.find("[x] Buy coffee (priority 1)\n"), std::string::npos) << second.output;
  EXPECT_EQ(file_text(folder + L"\\notes.txt"),
            "[ ] Answer letters (priority 2)\r\n[x] Buy coffee (priority 1)\r\n"
            "[ ] Call the garage (priority 3)\r\n[ ] Water the plants (priority 2)\r\n");
}

}  // namespace
}  // namespace kztest
