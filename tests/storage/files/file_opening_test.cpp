// Which path a name opens, and what a failed open tells the process's error reporter.
#include <windows.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "tests/storage/files/file_test_fixture.h"
#include "tests/storage/files/outside_objects.h"

namespace {

using filetest::FileManagerTest;
using filetest::Text;
using kztest::ModuleTest;
using kztest::Ref;

// The reporter's description is this text followed directly by the full path that was tried.
const std::wstring kCouldNotOpen = L"Could not open file: ";

// Every way of opening a file, each tried on a name that does not exist.
struct Opening {
  const char* method;
  // The typed out-pointer is hidden behind IUnknown** so that one loop can call methods with
  // different interfaces.
  std::function<HRESULT(IFileManager2*, BSTR, IUnknown**)> open;
};

std::vector<Opening> openings() {
  // Going through void** lets each entry cast the same slot to its own interface type. The caller
  // only compares the slot with null and never calls through it.
  auto out = [](IUnknown** object) { return reinterpret_cast<void**>(object); };
  return {
      {"OpenReadOnlyAsBinary", [=](IFileManager2* m, BSTR n,
                                   IUnknown** o) { return m->OpenReadOnlyAsBinary(n, (IFileBinaryReadable**)out(o)); }},
      {"OpenAsBinary", [=](IFileManager2* m, BSTR n,
                           IUnknown** o) { return m->OpenAsBinary(n, kzFileModeOpen, (IFileBinaryWritable**)out(o)); }},
      {"OpenReadOnlyAsText",
       [=](IFileManager2* m, BSTR n, IUnknown** o) { return m->OpenReadOnlyAsText(n, (IFileTextReadable**)out(o)); }},
      {"OpenAsText", [=](IFileManager2* m, BSTR n,
                         IUnknown** o) { return m->OpenAsText(n, kzFileModeOpen, (IFileTextWritable**)out(o)); }},
      {"OpenReadOnlyAsTextUnicode",
       [=](IFileManager2* m, BSTR n, IUnknown** o) {
         return m->OpenReadOnlyAsTextUnicode(n, (IFileTextUnicodeReadable**)out(o));
       }},
      {"OpenAsTextUnicode",
       [=](IFileManager2* m, BSTR n, IUnknown** o) {
         return m->OpenAsTextUnicode(n, kzFileModeOpen, (IFileTextUnicodeWritable**)out(o));
       }},
      {"OpenMapped",
       [=](IFileManager2* m, BSTR n, IUnknown** o) { return m->OpenMapped(n, (IMemoryMappedFile**)out(o)); }},
  };
}

TEST_F(FileManagerTest, EveryFailedOpenFailsAndReportsTheResolvedPath) {
  for (const Opening& opening : openings()) {
    SCOPED_TRACE(opening.method);
    reporter_.clear();
    // Starts as a value that is not null, so finding null afterwards proves that the failed open
    // cleared it.
    IUnknown* object = reinterpret_cast<IUnknown*>(1);
    EXPECT_EQ(opening.open(files_.get(), Text(L"missing/nothing.txt"), &object), E_FAIL);
    EXPECT_EQ(object, nullptr);
    // The size is checked first and stops the test, since the next line takes element 0.
    ASSERT_EQ(reporter_.reports().size(), 1u);
    const kzhost::ErrorReport& report = reporter_.reports()[0];
    EXPECT_EQ(report.source, L"KZCore");
    EXPECT_EQ(report.code, E_FAIL);
    // The report shows the resolved path, so the slash in the name given has become a backslash.
    EXPECT_EQ(report.description, kCouldNotOpen + in_scratch(L"missing\\nothing.txt"));
    EXPECT_EQ(report.reserved, 0u);
  }
}

TEST_F(FileManagerTest, RelativeNamesOpenUnderTheCurrentDirectory) {
  ASSERT_TRUE(CreateDirectoryW(in_scratch(L"data").c_str(), nullptr));
  filetest::write_bytes(in_scratch(L"data\\log.txt"), {'o', 'k'});
  Ref<IFileTextReadable> file;
  ASSERT_EQ(files_->OpenReadOnlyAsText(Text(L"data/log.txt"), file.put()), S_OK);
  BSTR line = nullptr;
  ASSERT_EQ(file->ReadLine(&line), S_OK);
  EXPECT_EQ(filetest::take(line), L"ok");
  EXPECT_TRUE(reporter_.reports().empty());
}

// These are mistakes in the arguments, found before any path is tried. They give E_INVALIDARG and
// no report, while a file that cannot be opened gives E_FAIL and one report.
TEST_F(FileManagerTest, EmptyNamesAndUnknownModesAreRefusedWithoutAReport) {
  Ref<IFileBinaryWritable> file;
  EXPECT_EQ(files_->OpenAsBinary(Text(L""), kzFileModeCreate, file.put()), E_INVALIDARG);
  EXPECT_EQ(files_->OpenAsBinary(Text(L"x.bin"), static_cast<KZFileModeConstants>(7), file.put()), E_INVALIDARG);
  EXPECT_FALSE(file);
  EXPECT_TRUE(reporter_.reports().empty());
  // The unknown mode must be refused before the file is touched, so no file may have been created.
  EXPECT_EQ(GetFileAttributesW(in_scratch(L"x.bin").c_str()), INVALID_FILE_ATTRIBUTES);
}

// Inside the development environment names start from the active project's folder;
// the report shows which path was tried.
TEST_F(FileManagerTest, TheDevelopmentEnvironmentsProjectFolderIsTheBase) {
  // Declared before the object that publishes its address, and so destroyed after it: the address
  // stays good for as long as it is published.
  filetest::FakeDevelopmentEnvironment environment(L"D:\\projects\\app\\app.vbp");
  WCHAR address[16] = {};
  // The address is published as hexadecimal digits without a prefix.
  swprintf(address, 16, L"%lX", static_cast<unsigned long>(reinterpret_cast<UINT_PTR>(&environment)));
  filetest::PublishedEnvironment published(address);

  // The base is the folder of the project file, D:\projects\app. A leading backslash keeps only
  // its drive, and a server path ignores it. The opens are meant to fail, so these paths must not
  // exist on the machine running the test.
  const std::pair<const wchar_t*, const wchar_t*> cases[] = {
      {L"\\log.txt", L"D:\\log.txt"},
      {L"data/log.txt", L"D:\\projects\\app\\data\\log.txt"},
      {L"\\\\server\\share\\log.txt", L"\\\\server\\share\\log.txt"},
  };
  for (const auto& [name, path] : cases) {
    reporter_.clear();
    Ref<IFileBinaryReadable> file;
    EXPECT_EQ(files_->OpenReadOnlyAsBinary(Text(name), file.put()), E_FAIL);
    ASSERT_EQ(reporter_.reports().size(), 1u);
    EXPECT_EQ(reporter_.reports()[0].description, kCouldNotOpen + path);
  }
}

// The variable is inherited by programs started from the environment, where its
// address means nothing; such a value must not be followed.
TEST_F(FileManagerTest, AnAddressThatIsNoObjectLeavesTheCurrentDirectory) {
  // "10" is well-formed hexadecimal but points into the lowest part of the address space, where no
  // object can lie, so parsing alone is not enough of a check.
  for (const wchar_t* value : {L"10", L"not hex", L""}) {
    filetest::PublishedEnvironment published(value);
    reporter_.clear();
    Ref<IFileBinaryReadable> file;
    EXPECT_EQ(files_->OpenReadOnlyAsBinary(Text(L"log.txt"), file.put()), E_FAIL);
    ASSERT_EQ(reporter_.reports().size(), 1u);
    EXPECT_EQ(reporter_.reports()[0].description, kCouldNotOpen + in_scratch(L"log.txt"));
  }
}

// Uses the plain module fixture, where the manager is created directly, to show that the result
// does not depend on somebody listening for the report.
TEST_F(ModuleTest, WithoutAPublishedReporterAFailedOpenStillFails) {
  Ref<IFileManager2> manager;
  ASSERT_HRESULT_SUCCEEDED(host_.create(L"CFileManager", manager.put()));
  Ref<IFileBinaryReadable> file;
  EXPECT_EQ(manager->OpenReadOnlyAsBinary(Text(L"Z:\\no\\such\\file.bin"), file.put()), E_FAIL);
  EXPECT_FALSE(file);
}

struct BoxCase {
  long mode;
  int boxes;
};

TEST_F(FileManagerTest, AMissingMappedFileIsShownOnlyInsideTheDevelopmentEnvironment) {
  // Modes 2 and 4 show one box; 6 and 0 show none. The failure and the report are the same for all
  // four.
  const BoxCase cases[] = {{2, 1}, {4, 1}, {6, 0}, {0, 0}};
  for (const BoxCase& c : cases) {
    SCOPED_TRACE(c.mode);
    filetest::RegisteredExecutionContext context(c.mode);
    ASSERT_TRUE(context.registered());
    // A message box holds up the thread that shows it until it is closed, so the watcher has to be
    // in place before the open.
    filetest::MessageBoxWatcher watcher(L"Cannot open file");
    reporter_.clear();
    Ref<IMemoryMappedFile> mapped;
    EXPECT_EQ(files_->OpenMapped(Text(L"absent.bin"), mapped.put()), E_FAIL);
    // Stops the test on a wrong count, because the watched text is worth comparing only if a box
    // appeared.
    ASSERT_EQ(watcher.stop(), c.boxes);
    std::wstring path = in_scratch(L"absent.bin");
    if (c.boxes) {
      EXPECT_EQ(watcher.text(),
                path + L"\n\nPlease ensure this file is set as a User Dependency in your Vexilon Project");
    }
    ASSERT_EQ(reporter_.reports().size(), 1u);
    EXPECT_EQ(reporter_.reports()[0].description, kCouldNotOpen + path);
  }
}

}  // namespace

namespace {

// A script reaches the manager and its files only through IDispatch and the type library.
VARIANT invoke(IDispatch* object, const wchar_t* name, WORD flags, std::vector<VARIANT> args) {
  // If the lookup fails, the id stays one that no member has, so the call below fails as well
  // instead of reaching some other member.
  DISPID id = DISPID_UNKNOWN;
  LPOLESTR names[] = {const_cast<LPOLESTR>(name)};
  VARIANT result;
  VariantInit(&result);
  // EXPECT is needed here, because the fatal ASSERT forms work only in functions that return void.
  EXPECT_EQ(object->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &id), S_OK) << name;
  // IDispatch takes its arguments last to first, so callers can list them in natural order.
  std::reverse(args.begin(), args.end());
  // No named arguments are passed, which suits methods and property reads; setting a property
  // would need one.
  DISPPARAMS params = {args.data(), nullptr, static_cast<UINT>(args.size()), 0};
  EXPECT_EQ(object->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, flags, &params, &result, nullptr, nullptr), S_OK) << name;
  // The result belongs to the caller, who has to clear it if it holds a string or an object.
  return result;
}

TEST_F(FileManagerTest, ScriptsOpenAndMeasureFilesThroughTheTypeLibrary) {
  filetest::write_bytes(in_scratch(L"script.bin"), {1, 2, 3});
  Ref<IDispatch> manager;
  ASSERT_EQ(files_->QueryInterface(IID_IDispatch, manager.put_void()), S_OK);
  VARIANT name;
  name.vt = VT_BSTR;
  name.bstrVal = SysAllocString(L"script.bin");
  // The VARIANT is copied bit by bit into the list, so both copies share one string and only the
  // original is cleared.
  VARIANT file = invoke(manager.get(), L"OpenReadOnlyAsBinary", DISPATCH_METHOD, {name});
  VariantClear(&name);
  // Stops the test here, since the next call uses the object pointer.
  ASSERT_EQ(file.vt, VT_DISPATCH);
  VARIANT size = invoke(file.pdispVal, L"Size", DISPATCH_PROPERTYGET, {});
  EXPECT_EQ(size.vt, VT_I4);
  EXPECT_EQ(size.lVal, 3);
  // Releases the file object that the call returned; the size is a plain number and needs no
  // clearing.
  VariantClear(&file);
}

}  // namespace
