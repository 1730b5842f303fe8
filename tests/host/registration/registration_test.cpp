// regsvr32 kzcore.dll through the registration library that "pCOM" names: the
// class keys (served by the class server beside the library, naming the module), the
// ProgIDs and the type library appear, and unregistering removes them.
#include <windows.h>
#include <gtest/gtest.h>
#include <string>

#include "kzcore.h"
#include "tests/test_host.h"
#include "tests/test_process.h"

namespace kztest {
namespace {

using ModuleEntry = HRESULT(__stdcall*)();

// Each test gets kzcore.dll loaded in this process and "pCOM" naming the kzregister.dll of the
// program folder. The keys are machine-wide, so the process needs the right to write under
// HKEY_LOCAL_MACHINE, and two runs at once would disturb each other.
class Registration : public ::testing::Test {
 protected:
  void SetUp() override {
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    std::wstring library = program_folder() + L"kzregister.dll";
    // The size of a REG_SZ value is given in bytes and includes the terminating null, hence the
    // one added before multiplying.
    ASSERT_EQ(ERROR_SUCCESS, RegSetKeyValueW(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Quorvex", L"pCOM", REG_SZ, library.c_str(),
                                             static_cast<DWORD>((library.size() + 1) * sizeof(wchar_t))));
    module_ = LoadLibraryW(module_path_.c_str());
    ASSERT_TRUE(module_);
  }
  void TearDown() override {
    // Runs after a failed assertion too, so that a broken test leaves no classes behind for the
    // next. It must come before FreeLibrary, because the function lives in the module. The result
    // is ignored, since a test may have unregistered already or never registered. When SetUp
    // stopped early, module_ is null and there is nothing to undo.
    if (module_) entry("DllUnregisterServer")();
    if (module_) FreeLibrary(module_);
    RegDeleteKeyValueW(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Quorvex", L"pCOM");
    CoUninitialize();
  }
  // The name must be an export of the loaded module, since callers call the result at once.
  ModuleEntry entry(const char* name) {
    return reinterpret_cast<ModuleEntry>(reinterpret_cast<void*>(GetProcAddress(module_, name)));
  }
  // Checks the same keys in both states, so a key that unregistering forgets shows up as text
  // other than "(missing)". The two paths are compared only when registered, and without regard to
  // case, as Windows treats file names.
  void expect_registered(bool registered) {
    const std::wstring clsid = guid_text(CLSID_CShell);
    EXPECT_EQ(registered ? clsid : L"(missing)", class_text(L"KZCore.CShell\\CLSID"));
    EXPECT_EQ(registered ? L"KZCore.CTimerManager" : L"(missing)",
              class_text(L"CLSID\\" + guid_text(CLSID_CTimerManager) + L"\\ProgID"));
    std::wstring server = L"CLSID\\" + clsid + L"\\InprocServer32";
    EXPECT_EQ(registered ? L"Apartment" : L"(missing)", class_text(server, L"ThreadingModel"));
    if (registered) {
      EXPECT_EQ(0, _wcsicmp((program_folder() + L"kzclassserver.dll").c_str(), class_text(server).c_str()))
          << class_text(server);
      EXPECT_EQ(0, _wcsicmp(module_path_.c_str(), class_text(L"CLSID\\" + clsid, L"Module").c_str()));
    }
    BSTR path = nullptr;
    // Asks for version 15.3 of the type library, language-neutral. A change of the library's
    // version has to be followed here and in the test of the two copies.
    HRESULT hr = QueryPathOfRegTypeLib(LIBID_KZCoreLib, 15, 3, 0, &path);
    EXPECT_EQ(registered, SUCCEEDED(hr)) << std::hex << hr;
    // SysFreeString accepts null, so this serves the failed query as well.
    SysFreeString(path);
  }

  std::wstring module_path_ = program_folder() + L"kzcore.dll";
  HMODULE module_ = nullptr;
};

TEST_F(Registration, RegisterThenUnregister) {
  ASSERT_HRESULT_SUCCEEDED(entry("DllRegisterServer")());
  expect_registered(true);
  ASSERT_HRESULT_SUCCEEDED(entry("DllUnregisterServer")());
  expect_registered(false);
}

TEST_F(Registration, Regsvr32RegistersTheModule) {
  // The quotes keep a module path with spaces in one piece, and /s suppresses the message box that
  // would otherwise hold up the wait below.
  std::wstring command = L"regsvr32.exe /s \"" + module_path_ + L"\"";
  STARTUPINFOW startup{};
  startup.cb = sizeof(startup);
  PROCESS_INFORMATION process{};
  // CreateProcessW may write into the command line, so it gets the string's own modifiable buffer.
  ASSERT_TRUE(
      CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process));
  ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(process.hProcess, 60000));
  // Starts as a failure, so that a failed GetExitCodeProcess cannot pass for success.
  DWORD code = 1;
  GetExitCodeProcess(process.hProcess, &code);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  EXPECT_EQ(0u, code);
  // The keys were written by another process; TearDown removes them through the module loaded in
  // this one.
  expect_registered(true);
}

// A copy of a file of the build in a fresh folder of its own.
std::wstring copy_to_fresh_folder(const wchar_t* file, const wchar_t* folderName) {
  // GetTempPathW returns a path that ends in a backslash, so the folder name follows directly. A
  // folder left by an earlier run is used again, and FALSE lets CopyFileW overwrite the file in
  // it. Callers delete the file, while the folder stays.
  wchar_t temp[MAX_PATH];
  GetTempPathW(MAX_PATH, temp);
  std::wstring folder = std::wstring(temp) + folderName;
  CreateDirectoryW(folder.c_str(), nullptr);
  std::wstring copy = folder + L"\\" + file;
  CopyFileW((program_folder() + file).c_str(), copy.c_str(), FALSE);
  return copy;
}

// Replaces the path that SetUp wrote; TearDown deletes the value whichever path it holds.
void set_registration_library(const std::wstring& path) {
  RegSetKeyValueW(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Quorvex", L"pCOM", REG_SZ, path.c_str(),
                  static_cast<DWORD>((path.size() + 1) * sizeof(wchar_t)));
}

TEST_F(Registration, WithoutTheClassServerBesideTheLibraryNothingIsWritten) {
  std::wstring lonely = copy_to_fresh_folder(L"kzregister.dll", L"kz_lonely_registration");
  set_registration_library(lonely);
  // The new folder holds the registration library but no kzclassserver.dll, so registering has to
  // fail before it writes any of the keys checked next.
  EXPECT_EQ(entry("DllRegisterServer")(), HRESULT_FROM_WIN32(ERROR_MOD_NOT_FOUND));
  expect_registered(false);
  DeleteFileW(lonely.c_str());
}

// Two copies of the module share their class identifiers: unregistering the copy that
// registered first leaves the classes and the library to the copy that holds them now.
TEST_F(Registration, UnregisteringAnOlderCopyLeavesTheNewerOnesClasses) {
  std::wstring other = copy_to_fresh_folder(L"kzcore.dll", L"kz_other_copy");
  ASSERT_HRESULT_SUCCEEDED(entry("DllRegisterServer")());
  // The copy has the same file name but another full path, so Windows loads it as a second module
  // beside module_.
  HMODULE copy = LoadLibraryW(other.c_str());
  ASSERT_TRUE(copy);
  auto copy_entry = [copy](const char* name) {
    return reinterpret_cast<ModuleEntry>(reinterpret_cast<void*>(GetProcAddress(copy, name)));
  };
  // The order matters: the copy registers last, so the Module value names it when module_
  // unregisters next.
  ASSERT_HRESULT_SUCCEEDED(copy_entry("DllRegisterServer")());
  ASSERT_HRESULT_SUCCEEDED(entry("DllUnregisterServer")());
  const std::wstring shell = L"CLSID\\" + guid_text(CLSID_CShell);
  EXPECT_EQ(0, _wcsicmp(other.c_str(), class_text(shell, L"Module").c_str())) << class_text(shell, L"Module");
  EXPECT_EQ(guid_text(CLSID_CShell), class_text(L"KZCore.CShell\\CLSID"));
  BSTR path = nullptr;
  EXPECT_HRESULT_SUCCEEDED(QueryPathOfRegTypeLib(LIBID_KZCoreLib, 15, 3, 0, &path));
  SysFreeString(path);
  ASSERT_HRESULT_SUCCEEDED(copy_entry("DllUnregisterServer")());
  expect_registered(false);
  // Windows does not delete the file of a loaded module, so the copy is freed first.
  FreeLibrary(copy);
  DeleteFileW(other.c_str());
}

TEST_F(Registration, UnknownFlagIsRefused) {
  HMODULE library = LoadLibraryW((program_folder() + L"kzregister.dll").c_str());
  ASSERT_TRUE(library);
  auto registerMe = reinterpret_cast<HRESULT(__stdcall*)(HINSTANCE, int)>(
      reinterpret_cast<void*>(GetProcAddress(library, "ModuleRegisterMe")));
  ASSERT_TRUE(registerMe);
  // Calls the library directly, because DllRegisterServer offers no way to pass a flag.
  EXPECT_EQ(E_INVALIDARG, registerMe(module_, 1));
  FreeLibrary(library);
  expect_registered(false);
}

}  // namespace
}  // namespace kztest
