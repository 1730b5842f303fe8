// The contacts sample under the system's own script host, after a real regsvr32 in the
// test prefix. That host connects no events, so the application says why it shows no
// window and lists the contacts; its commands work there as under kzrun.
#include <windows.h>
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "tests/host/class_server/registered_module.h"

namespace kztest {
namespace {

std::string file_text(const std::wstring& path) {
  std::ifstream in(std::string(path.begin(), path.end()), std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

struct HostRun {
  const wchar_t* command;  // nullptr: the window
  const char* output;      // the whole output, in the order of the runs
};

TEST(ContactsRegistered, RunsUnderTheSystemScriptHostWithoutEvents) {
  RegisteredModule registration;
  ASSERT_EQ(registration.register_result(), 0u) << "regsvr32 kzcore.dll";
  ASSERT_NE(GetFileAttributesW(script_host_path().c_str()), INVALID_FILE_ATTRIBUTES) << "no script host in the prefix";
  ScratchFolder folder;
  const std::string seeded =
      "Ada Lovelace (Business): 555-0117, ada@engine.example, Analytical Engines\n"
      "Grace Hopper (Business): 555-0142, grace@navy.example, Navy\n"
      "Tom Baker (Personal): 555-0190, tom@home.example, \n";
  const HostRun runs[] = {
      {nullptr, nullptr},
      {L"export", "Exported 3 contacts to contacts.txt\n"},
      {L"import", "Imported 3 contacts (0 new) from contacts.txt\n"},
      {L"list", nullptr},
  };
  for (const HostRun& run : runs) {
    SCOPED_TRACE(run.command ? std::string(run.command, run.command + wcslen(run.command)) : "window");
    std::vector<std::wstring> arguments{folder.path()};
    if (run.command) arguments.push_back(run.command);
    ProcessResult result = run_script_host(source_path(L"examples/contacts.vbs"), arguments);
    ASSERT_TRUE(result.finished);
    EXPECT_EQ(result.exit_code, 0u) << result.output;
    if (!run.command) {
      EXPECT_EQ(result.output,
                "This script host delivers no events, so the window cannot be used here;\n"
                "the commands list, import and export work. The contacts in " +
                    std::string(folder.path().begin(), folder.path().end()) + "\\contacts.pdb:\n" + seeded);
    } else {
      EXPECT_EQ(result.output, run.output ? std::string(run.output) : seeded);
    }
  }
  EXPECT_EQ(file_text(folder.path() + L"\\contacts.txt"),
            "Name\tPhone\tE-mail\tCompany\tCategory\r\n"
            "Ada Lovelace\t555-0117\tada@engine.example\tAnalytical Engines\tBusiness\r\n"
            "Grace Hopper\t555-0142\tgrace@navy.example\tNavy\tBusiness\r\n"
            "Tom Baker\t555-0190\ttom@home.example\t\tPersonal\r\n");
}

}  // namespace
}  // namespace kztest
