// The contacts sample run as its user runs it. A session of real pointer and key input,
// played while the application's own loop runs (menu commands chosen with Alt and their
// letters), imports a text file, edits a contact, adds one, sorts by another column,
// deletes one, drops an edit, files one under another category, exports and exits; the
// saved database is then read back through the PDB manager, the exported text compared,
// and the frame's last picture compared with a checked one.
// The commands that work without a window (list, import, export) are run one process
// at a time, so each run finds what the one before it saved.
#include <windows.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/storage/pdb_manager/pdb_manager_fixture.h"
#include "tests/test_host.h"

namespace kztest {
namespace {

using pdbtest::Bstr;
using pdbtest::yes;

constexpr long kContactType = 0x44415441;     // "DATA"
constexpr long kContactCreator = 0x4B5A4354;  // "KZCT"

std::string narrow(const std::wstring& text) { return std::string(text.begin(), text.end()); }
std::string file_text(const std::wstring& path);

// kzrun.exe on the script at a Windows path, its two output streams apart.
ProcessResult run_kzrun(const std::wstring& script, const std::vector<std::wstring>& arguments) {
  std::wstring command = quoted(program_folder() + L"kzrun.exe") + L" " + quoted(script);
  for (const std::wstring& argument : arguments) command += L" " + quoted(argument);
  return run_process(command, ErrorStream::Apart, 120000);
}

ProcessResult run_contacts(const std::vector<std::wstring>& arguments) {
  return run_kzrun(source_path(L"examples/contacts.vbs"), arguments);
}

std::string file_text(const std::wstring& path) {
  std::ifstream in(narrow(path), std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void write_file(const std::wstring& path, const std::string& text) {
  std::ofstream out(narrow(path), std::ios::binary);
  out << text;
}

// An empty folder of the test's own in the temporary folder.
std::wstring fresh_folder(const std::wstring& name) {
  WCHAR temp[MAX_PATH];
  GetTempPathW(MAX_PATH, temp);
  std::wstring folder = std::wstring(temp) + name;
  for (const wchar_t* file : {L"contacts.pdb", L"contacts.txt", L"session.vbs", L"picture.bmp"}) {
    DeleteFileW((folder + L"\\" + file).c_str());
  }
  CreateDirectoryW(folder.c_str(), nullptr);
  return folder;
}

// What the database at path holds, sorted by name: one line a contact, its fields and
// its category's name separated by '|'.
std::string saved_contacts(const std::wstring& path) {
  ModuleHost host;
  Ref<IPDBManager> pdb;
  if (FAILED(host.status()) || FAILED(host.create(L"CPDBManager", pdb.put()))) return "<no PDB manager>";
  Bstr name(path.c_str());
  long db = 0;
  pdb->Open(KZ_PDB_OPEN_STYLE_BY_ABSOLUTE_PATH, name.get(), 0, 0, kContactType, kContactCreator,
            KZ_PDB_OPEN_MODE_READ_WRITE, &db);
  if (db == 0) return "<cannot open " + narrow(path) + ">";
  VARIANT_BOOL rtn = VARIANT_FALSE;
  Bstr sort(L"name");
  EXPECT_TRUE(yes(pdb->SetSort(db, sort.get(), &rtn), rtn));
  std::string contacts;
  for (bool more = yes(pdb->MoveFirst(db, &rtn), rtn); more; more = yes(pdb->MoveNext(db, &rtn), rtn)) {
    for (long field = 0; field < 4; ++field) {
      Bstr value;
      pdb->GetFieldAsString(db, field, value.put());
      contacts += narrow(value.text()) + "|";
    }
    long category = -1;
    pdb->RecordCategoryID(db, &category);
    BSTR category_name = SysAllocString(L"");
    pdb->GetCategoryName(db, category, &category_name, &rtn);
    contacts += narrow(category_name ? std::wstring(category_name, SysStringLen(category_name)) : L"<null>") + "\n";
    SysFreeString(category_name);
  }
  pdb->Close(db, &rtn);
  return contacts;
}

// The 24-bit pixels of a bitmap file, with its size; empty when it is not one.
struct Picture {
  int width = 0;
  int height = 0;
  std::string pixels;
};

Picture read_picture(const std::wstring& path) {
  Picture picture;
  std::string bytes = file_text(path);
  if (bytes.size() < 54 || bytes[0] != 'B' || bytes[1] != 'M') return picture;
  unsigned offset = 0;
  std::memcpy(&offset, &bytes[10], 4);
  std::memcpy(&picture.width, &bytes[18], 4);
  std::memcpy(&picture.height, &bytes[22], 4);
  if (offset <= bytes.size()) picture.pixels = bytes.substr(offset);
  return picture;
}

size_t differing_pixels(const Picture& a, const Picture& b) {
  size_t count = 0;
  for (size_t i = 0; i + 2 < a.pixels.size() && i + 2 < b.pixels.size(); i += 3) {
    if (a.pixels.compare(i, 3, b.pixels, i, 3) != 0) ++count;
  }
  return count;
}

// The application's text with the session in front of it, as one script (the session's
// own Option Explicit stands first for both).
std::string session_script() {
  std::string session = file_text(source_path(L"tests/examples/contacts_session.vbs"));
  std::string application = file_text(source_path(L"examples/contacts.vbs"));
  const std::string option = "Option Explicit";
  size_t at = application.find("\n" + option);
  if (at != std::string::npos) application.replace(at + 1, option.size(), "' " + option);
  return session + application;
}

const char* const kImported =
    "Name\tPhone\tE-mail\tCompany\tCategory\r\n"
    "Tom Baker\t555-0199\ttom@home.example\t\tFamily\r\n"
    "Linus Pauling\t555-0160\tlinus@lab.example\tCaltech\tbusiness\r\n"
    "\r\n"
    "No Category\t1\r\n";

TEST(ContactsExample, PlayedSessionIsSavedExportedAndPainted) {
  std::wstring folder = fresh_folder(L"kz_contacts_session");
  write_file(folder + L"\\contacts.txt", kImported);
  write_file(folder + L"\\session.vbs", session_script());
  std::wstring picture_path = folder + L"\\picture.bmp";

  ProcessResult run = run_kzrun(folder + L"\\session.vbs", {folder, L"--capture", picture_path});
  ASSERT_TRUE(run.finished) << "the session did not end: " << run.output << run.errors;
  ASSERT_EQ(run.exit_code, 0u) << run.output << run.errors;

  // Grace's phone was edited, Marie added under the tab she was made in, Linus deleted,
  // what was typed into No Category's company dropped with Escape, and Tom (reached with
  // the Down key) moved from Family on to the next category, which wraps round to Unfiled.
  EXPECT_EQ(saved_contacts(folder + L"\\contacts.pdb"),
            "Ada Lovelace|555-0117|ada@engine.example|Analytical Engines|Business\n"
            "Grace Hopper|555-0999|grace@navy.example|Navy|Business\n"
            "Marie Curie|555-0101|marie@radium.example|Sorbonne|Business\n"
            "No Category|1|||Unfiled\n"
            "Tom Baker|555-0199|tom@home.example||Unfiled\n");
  // Exported in the order on the screen: by company, then by name.
  EXPECT_EQ(file_text(folder + L"\\contacts.txt"),
            "Name\tPhone\tE-mail\tCompany\tCategory\r\n"
            "No Category\t1\t\t\tUnfiled\r\n"
            "Tom Baker\t555-0199\ttom@home.example\t\tUnfiled\r\n"
            "Ada Lovelace\t555-0117\tada@engine.example\tAnalytical Engines\tBusiness\r\n"
            "Grace Hopper\t555-0999\tgrace@navy.example\tNavy\tBusiness\r\n"
            "Marie Curie\t555-0101\tmarie@radium.example\tSorbonne\tBusiness\r\n");

  Picture actual = read_picture(picture_path);
  Picture expected = read_picture(source_path(L"tests/examples/contacts_session.bmp"));
  ASSERT_FALSE(actual.pixels.empty()) << "no picture in " << narrow(picture_path) << run.errors;
  ASSERT_FALSE(expected.pixels.empty()) << "the reference picture is missing";
  EXPECT_EQ(actual.width, expected.width);
  EXPECT_EQ(actual.height, expected.height);
  EXPECT_TRUE(actual.pixels == expected.pixels)
      << differing_pixels(actual, expected) << " pixels differ; the picture is in " << narrow(picture_path)
      << " (look at it; when it is right, it becomes tests/examples/contacts_session.bmp)";
}

// The colour at (x, y) of the picture, counted from its top, as 0xRRGGBB.
unsigned long colour_at(const Picture& picture, int x, int y) {
  size_t stride = (static_cast<size_t>(picture.width) * 3 + 3) / 4 * 4;
  size_t row = picture.height > 0 ? static_cast<size_t>(picture.height - 1 - y) : static_cast<size_t>(y);
  size_t at = row * stride + static_cast<size_t>(x) * 3;
  if (x < 0 || y < 0 || x >= picture.width || y >= std::abs(picture.height) || at + 2 >= picture.pixels.size()) {
    return 0xFFFFFFFFul;
  }
  auto byte = [&](size_t i) { return static_cast<unsigned long>(static_cast<unsigned char>(picture.pixels[i])); };
  return byte(at + 2) << 16 | byte(at + 1) << 8 | byte(at);
}

struct Sample {
  const char* what;
  int x, y;
  unsigned long colour;
};

// show paints the window of a first run once and ends, leaving its picture to --capture.
TEST(ContactsExample, ShowPaintsTheWindowOnceAndEnds) {
  std::wstring folder = fresh_folder(L"kz_contacts_show");
  std::wstring picture_path = folder + L"\\picture.bmp";
  ProcessResult run = run_contacts({folder, L"show", L"--capture", picture_path});
  ASSERT_TRUE(run.finished);
  ASSERT_EQ(run.exit_code, 0u) << run.output << run.errors;
  Picture picture = read_picture(picture_path);
  ASSERT_FALSE(picture.pixels.empty()) << run.errors;
  const Sample samples[] = {
      {"the category tabs", 300, 8, 0xECE9DE},
      {"the column headings", 40, 24, 0xD6D2CA},
      {"the first contact, selected", 160, 40, 0x0A246A},
      {"the list below its rows", 100, 150, 0xFFFFFF},
      {"the form beside its fields", 331, 100, 0xECE9DE},
      {"the status line", 200, picture.height - 4, 0xD6D2CA},
  };
  for (const Sample& sample : samples) {
    EXPECT_EQ(colour_at(picture, sample.x, sample.y), sample.colour) << sample.what;
  }
}

// One run of the application with a command, and what it must say.
struct CommandRun {
  std::wstring command;
  unsigned long exit_code;
  std::string output;
  bool whole = true;  // false: the output holds it somewhere (it names a path of the run)
};

enum class Before { nothing, text_file, folder_for_text, foreign_database };

struct CommandCase {
  const char* name;
  Before before;
  const char* text;  // contacts.txt, or contacts.pdb, before the first run
  std::vector<CommandRun> runs;
};

const char* const kSeeded =
    "Ada Lovelace (Business): 555-0117, ada@engine.example, Analytical Engines\n"
    "Grace Hopper (Business): 555-0142, grace@navy.example, Navy\n"
    "Tom Baker (Personal): 555-0190, tom@home.example, \n";

const CommandCase kCommandCases[] = {
    {"a first run starts with three contacts, and the next run finds the same three",
     Before::nothing,
     "",
     {{L"list", 0, kSeeded}, {L"list", 0, kSeeded}}},
    {"import merges by name, skips the heading and blank lines, files unknown categories as Unfiled",
     Before::text_file,
     "Name\tPhone\tE-mail\tCompany\tCategory\r\n"
     "tom baker\t555-0199\ttom@home.example\t\tFAMILY\r\n"
     "\r\n"
     "Linus Pauling\t555-0160\tlinus@lab.example\tCaltech\tLaboratory\r\n"
     "No Category\t1\r\n"
     "\t555-0000\tnobody@example\r\n",
     {{L"import", 0, "Imported 3 contacts (2 new) from contacts.txt\n"},
      {L"list", 0,
       "Ada Lovelace (Business): 555-0117, ada@engine.example, Analytical Engines\n"
       "Grace Hopper (Business): 555-0142, grace@navy.example, Navy\n"
       "Linus Pauling (Unfiled): 555-0160, linus@lab.example, Caltech\n"
       "No Category (Unfiled): 1, , \n"
       "tom baker (Family): 555-0199, tom@home.example, \n"}}},
    {"what export writes, import takes back unchanged",
     Before::nothing,
     "",
     {{L"export", 0, "Exported 3 contacts to contacts.txt\n"},
      {L"import", 0, "Imported 3 contacts (0 new) from contacts.txt\n"},
      {L"list", 0, kSeeded}}},
    {"import without a text file says so and fails",
     Before::nothing,
     "",
     {{L"import", 1, "Cannot read ", false}, {L"list", 0, kSeeded}}},
    {"an unknown command is named",
     Before::nothing,
     "",
     {{L"frobnicate", 2, "Unknown command frobnicate (list, import, export or show)\n"}}},
    {"export where the text file cannot be written says so and fails",
     Before::folder_for_text,
     "",
     {{L"export", 1, "Cannot write ", false}}},
    {"a file that is no contacts database is never made over",
     Before::foreign_database,
     "not a record database, but someone's data all the same",
     {{L"list", 1,
       "\\contacts.pdb is there but is no contacts database this application can open; it is left as it is\n", false},
      {L"show", 1, "it is left as it is\n", false}}},
};

TEST(ContactsExample, CommandsWithoutAWindow) {
  for (const CommandCase& c : kCommandCases) {
    SCOPED_TRACE(c.name);
    std::wstring folder = fresh_folder(L"kz_contacts_commands");
    RemoveDirectoryW((folder + L"\\contacts.txt").c_str());
    switch (c.before) {
      case Before::nothing: break;
      case Before::text_file: write_file(folder + L"\\contacts.txt", c.text); break;
      case Before::folder_for_text: CreateDirectoryW((folder + L"\\contacts.txt").c_str(), nullptr); break;
      case Before::foreign_database: write_file(folder + L"\\contacts.pdb", c.text); break;
    }
    for (const CommandRun& step : c.runs) {
      SCOPED_TRACE(narrow(step.command));
      ProcessResult run = run_contacts({folder, step.command});
      ASSERT_TRUE(run.finished);
      EXPECT_EQ(run.exit_code, step.exit_code) << run.output << run.errors;
      if (step.whole) {
        EXPECT_EQ(run.output, step.output) << run.errors;
      } else {
        EXPECT_NE(run.output.find(step.output), std::string::npos) << run.output << run.errors;
      }
    }
    if (c.before == Before::foreign_database) {
      EXPECT_EQ(file_text(folder + L"\\contacts.pdb"), c.text);
    }
    RemoveDirectoryW((folder + L"\\contacts.txt").c_str());
  }
}

}  // namespace
}  // namespace kztest
