// The system's own 32-bit script host, after a real regsvr32 in the test prefix:
// VBScript and JScript create the module's classes by ProgID and use them, and the
// samples for registered use run unchanged.
#include <windows.h>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

#include "tests/host/class_server/registered_module.h"

namespace kztest {
namespace {

class ScriptHost : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    registration_ = new RegisteredModule();
    pdb_folder_ = new ScratchFolder();
    write_tiny_pdb(tiny_pdb(), {{1000, "alpha"}, {-2, "beta"}, {7, "gamma"}});
  }
  static void TearDownTestSuite() {
    delete pdb_folder_;
    delete registration_;
  }
  void SetUp() override {
    ASSERT_EQ(registration_->register_result(), 0u) << "regsvr32 kzcore.dll";
    ASSERT_NE(GetFileAttributesW(script_host_path().c_str()), INVALID_FILE_ATTRIBUTES)
        << "no script host in the prefix";
  }
  static std::wstring tiny_pdb() { return pdb_folder_->path() + L"\\tiny"; }

  static RegisteredModule* registration_;
  static ScratchFolder* pdb_folder_;
};

RegisteredModule* ScriptHost::registration_ = nullptr;
ScratchFolder* ScriptHost::pdb_folder_ = nullptr;

struct ScriptCase {
  const wchar_t* script;  // in tests/host/class_server/scripts; .vbs and .js twins print the same
  bool takes_database;
  const char* expected;
};

const char kDrawing[] =
    "image 16x8\n"
    "pixel 3,1 = FF0000\n"  // the blue line
    "pixel 9,4 = FF\n"      // the red line
    "pixel 5,6 = 1E140A\n"  // the one pixel set
    "pixel 2,5 = 0\n"       // untouched
    "one shell\n"
    "done\n";
const char kRecords[] =
    "records 3\n"
    "1: 10 bytes, 1000 alpha\n"
    "2: 9 bytes, -2 beta\n"
    "3: 10 bytes, 7 gamma\n"
    "closed\n"
    "missing 0\n"
    "done\n";

const char kTyping[] = "typed 8364 20013 233 97\ndone\n";

const ScriptCase kScripts[] = {
    {L"drawing.vbs", false, kDrawing},
    {L"drawing.js", false, kDrawing},
    {L"records.vbs", true, kRecords},
    {L"records.js", true, kRecords},
    // JScript alone: this script host's VBScript reads characters back only through the code page.
    {L"typing.js", false, kTyping},
    {L"unavailable.vbs", false, "refused 1AD: ActiveX component can't create object\nthen an image 3 high\ndone\n"},
    {L"unavailable.js", false, "refused 1AD: Automation server can't create object\nthen an image 3 high\ndone\n"},
};

// The script host reports no script error and exits with 0 after one, so each script
// prints "done" last and the whole output is compared.
TEST_F(ScriptHost, ScriptsUseTheRegisteredClasses) {
  for (const ScriptCase& c : kScripts) {
    SCOPED_TRACE(testing::Message() << std::string(c.script, c.script + wcslen(c.script)));
    std::vector<std::wstring> arguments;
    if (c.takes_database) arguments.push_back(tiny_pdb());
    ProcessResult run =
        run_script_host(source_path(std::wstring(L"tests/host/class_server/scripts/") + c.script), arguments);
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.exit_code, 0u);
    EXPECT_EQ(run.output, c.expected);
  }
}

// Lines "  Name: created", "  Name: not available" or, for a class made with no IDispatch,
// "  Name: created, with no automation interface ...", one per class of the table.
void expect_class_lines(const std::string& output) {
  const char* classes[] = {"CSystem",           "CShell",           "KZClipboard",      "KZSysInfo",
                           "CHostedWindow",     "CScrollBar",       "CWrappedString",   "CTextEdit",
                           "CGridBase",         "CPopupKeyboard",   "CSymbianLauncher", "CPersistenceManager",
                           "CWin32Persistence", "CNativeFormatter", "CAudioManager",    "CLocalizationManager",
                           "CFileManager",      "CPDBManager",      "CSocketManager",   "CSerialManager",
                           "CTimerManager",     "CInputBox",        "CMessageBox",      "CImageFactory"};
  int created = 0;
  for (const char* name : classes) {
    std::string line = std::string("\n  ") + name + ": ";
    int kinds = 0;
    for (const char* kind : {"created\n", "not available\n", "created, with no automation interface"}) {
      kinds += output.find(line + kind) != std::string::npos ? 1 : 0;
    }
    EXPECT_EQ(1, kinds) << name << " in\n" << output;
    created += output.find(line + "created\n") != std::string::npos ? 1 : 0;
  }
  EXPECT_NE(output.find("\n  CShell: created\n"), std::string::npos);
  EXPECT_NE(output.find("\n  CPDBManager: created\n"), std::string::npos);
  EXPECT_NE(output.find("\n  CSymbianLauncher: not available\n"), std::string::npos);
  EXPECT_NE(output.find("\n  CWin32Persistence: created, with no automation interface"), std::string::npos);
  EXPECT_NE(output.find("\n" + std::to_string(created) + " of 24 classes can be used by scripts\n"), std::string::npos)
      << output;
}

TEST_F(ScriptHost, SamplesRunUnchanged) {
  for (const wchar_t* sample : {L"examples/hello.js", L"examples/hello_registered.vbs"}) {
    SCOPED_TRACE(testing::Message() << std::string(sample, sample + wcslen(sample)));
    ProcessResult run = run_script_host(source_path(sample), {L"one", L"two words"});
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.exit_code, 0u);
    std::wstring file = std::wstring(sample).substr(9);
    EXPECT_EQ(run.output.rfind("Hello from " + std::string(file.begin(), file.end()) + "\n", 0), 0u) << run.output;
    expect_class_lines(run.output);
    EXPECT_NE(run.output.find("\nA 3 by 2 image reads back FF at 1,0 and 1E140A at 2,1\n"), std::string::npos)
        << run.output;
    EXPECT_NE(run.output.find("\nArgument 1: one\nArgument 2: two words\n"), std::string::npos) << run.output;
  }
}

}  // namespace
}  // namespace kztest
