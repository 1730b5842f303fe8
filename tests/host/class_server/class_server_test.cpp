// The class server's own entry points, called directly: which class it serves from
// which module, and how long it keeps the module (DllCanUnloadNow and LockServer).
#include <windows.h>
#include <gtest/gtest.h>
#include <functional>
#include <string>

#include "tests/host/class_server/registered_module.h"

namespace kztest {
namespace {

using GetClassObjectFn = HRESULT(__stdcall*)(REFCLSID, REFIID, void**);
using CanUnloadNowFn = HRESULT(__stdcall*)();

// A class identifier of no module, for registrations the tests make up.
const CLSID kMadeUpClass = {0x5c1d7e0a, 0x63b2, 0x4f0e, {0x9a, 0x41, 0x27, 0x8d, 0x10, 0xc3, 0x5e, 0x77}};

// The registration of the module is shared by the whole suite, so regsvr32 runs once each way. The
// COM apartment and the server library are set up anew for each test, and the exports are found by
// name and called without COM in between.
class ClassServer : public ::testing::Test {
 public:
  static void SetUpTestSuite() { registration_ = new RegisteredModule(); }
  static void TearDownTestSuite() { delete registration_; }
  void SetUp() override {
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    ASSERT_EQ(registration_->register_result(), 0u) << "regsvr32 kzcore.dll";
    server_ = LoadLibraryW((program_folder() + L"kzclassserver.dll").c_str());
    ASSERT_TRUE(server_);
    get_class_object_ =
        reinterpret_cast<GetClassObjectFn>(reinterpret_cast<void*>(GetProcAddress(server_, "DllGetClassObject")));
    can_unload_now_ =
        reinterpret_cast<CanUnloadNowFn>(reinterpret_cast<void*>(GetProcAddress(server_, "DllCanUnloadNow")));
    ASSERT_TRUE(get_class_object_ && can_unload_now_);
    // The class identifier comes from the registry, so this lookup works only after the
    // registration checked above.
    ASSERT_HRESULT_SUCCEEDED(CLSIDFromProgID(L"KZCore.CShell", &shell_));
  }
  // gtest runs this even when SetUp stopped at a failed assertion, hence the null check. Deleting
  // the made-up key does no harm in tests that never wrote it.
  void TearDown() override {
    RegDeleteTreeW(HKEY_CLASSES_ROOT, (L"CLSID\\" + guid_text(kMadeUpClass)).c_str());
    if (server_) FreeLibrary(server_);
    CoUninitialize();
  }
  // The caller owns the returned reference and must release it. A failure is recorded without
  // ending the test and can leave the result null.
  IClassFactory* factory(REFCLSID clsid) {
    IClassFactory* made = nullptr;
    EXPECT_HRESULT_SUCCEEDED(get_class_object_(clsid, IID_IClassFactory, reinterpret_cast<void**>(&made)));
    return made;
  }
  // GetModuleHandleW adds no reference, so asking does not itself keep the module loaded.
  static bool module_loaded() { return GetModuleHandleW(RegisteredModule::module_path().c_str()) != nullptr; }

  static RegisteredModule* registration_;
  HMODULE server_ = nullptr;
  GetClassObjectFn get_class_object_ = nullptr;
  CanUnloadNowFn can_unload_now_ = nullptr;
  CLSID shell_{};
};

RegisteredModule* ClassServer::registration_ = nullptr;

TEST_F(ClassServer, ServesOnlyWhatARegistrationNamesByFullPath) {
  struct Case {
    const char* what;
    const wchar_t* module;  // the "Module" value of the made-up class; null: no class key
    HRESULT expected;
  };
  const std::wstring absent = program_folder() + L"absent_module.dll";
  const std::wstring real = RegisteredModule::module_path();
  // The bare name is refused although a module of that name exists, while a missing full path
  // gives the Win32 error 126 as 0x8007007E. The first and last rows share one code: no key at
  // all, and a real module that does not know the class.
  const Case cases[] = {
      {"no registration", nullptr, CLASS_E_CLASSNOTAVAILABLE},
      {"a bare module name", L"kzcore.dll", REGDB_E_INVALIDVALUE},
      {"a module that is not there", absent.c_str(), HRESULT_FROM_WIN32(ERROR_MOD_NOT_FOUND)},
      {"a class the module does not register", real.c_str(), CLASS_E_CLASSNOTAVAILABLE},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::wstring key = L"CLSID\\" + guid_text(kMadeUpClass);
    // The key of the row before must go first, or the row without a registration would still find
    // one.
    RegDeleteTreeW(HKEY_CLASSES_ROOT, key.c_str());
    if (c.module) {
      // The size is in bytes and includes the terminator: L"kzcore.dll" has 10 characters, so 22
      // bytes are written.
      ASSERT_EQ(RegSetKeyValueW(HKEY_CLASSES_ROOT, key.c_str(), L"Module", REG_SZ, c.module,
                                static_cast<DWORD>((wcslen(c.module) + 1) * sizeof(wchar_t))),
                ERROR_SUCCESS);
    }
    // Starting from a non-null value proves that a refusal clears the result.
    void* made = reinterpret_cast<void*>(1);
    EXPECT_EQ(get_class_object_(kMadeUpClass, IID_IClassFactory, &made), c.expected);
    EXPECT_EQ(made, nullptr);
  }
}

// Each row takes one kind of hold and returns the function that ends it. A row ends with the
// module unloaded, so the next one also shows that it can be brought up again.
TEST_F(ClassServer, StaysLoadedWhileAnythingOfTheModuleIsHeld) {
  struct Holder {
    const char* what;
    std::function<std::function<void()>(ClassServer&)> hold;  // returns the release
  };
  const Holder holders[] = {
      {"a server lock",
       [](ClassServer& t) -> std::function<void()> {
         IClassFactory* f = t.factory(t.shell_);
         EXPECT_HRESULT_SUCCEEDED(f->LockServer(TRUE));
         f->Release();
         // The unlock goes through a factory asked for anew, so the lock has to outlast the
         // reference it was taken through.
         return [&t] {
           IClassFactory* again = t.factory(t.shell_);
           EXPECT_HRESULT_SUCCEEDED(again->LockServer(FALSE));
           again->Release();
         };
       }},
      {"an object the factory made",
       [](ClassServer& t) -> std::function<void()> {
         IClassFactory* f = t.factory(t.shell_);
         IDispatch* shell = nullptr;
         EXPECT_HRESULT_SUCCEEDED(f->CreateInstance(nullptr, IID_IDispatch, reinterpret_cast<void**>(&shell)));
         f->Release();
         return [shell] { shell->Release(); };
       }},
      {"an object the module made from another",
       [](ClassServer& t) -> std::function<void()> {
         IUnknown* made = nullptr;
         EXPECT_HRESULT_SUCCEEDED(
             CoCreateInstance(t.shell_, nullptr, CLSCTX_INPROC_SERVER, IID_IDispatch, reinterpret_cast<void**>(&made)));
         // The downcast holds because the object was asked for as IID_IDispatch.
         IDispatch* shell = static_cast<IDispatch*>(made);
         DISPID member = 0;
         LPOLESTR name = const_cast<LPOLESTR>(L"GetScreenCanvas");
         EXPECT_HRESULT_SUCCEEDED(shell->GetIDsOfNames(IID_NULL, &name, 1, 0, &member));
         VARIANT canvas;
         VariantInit(&canvas);
         DISPPARAMS none{};
         EXPECT_HRESULT_SUCCEEDED(
             shell->Invoke(member, IID_NULL, 0, DISPATCH_METHOD, &none, &canvas, nullptr, nullptr));
         shell->Release();  // the canvas alone keeps the module busy
         // The VARIANT is copied bit by bit into the closure and the local one is never cleared,
         // so a single reference to the canvas exists and the release must run exactly once.
         return [canvas]() mutable { VariantClear(&canvas); };
       }},
  };
  for (const Holder& h : holders) {
    SCOPED_TRACE(h.what);
    std::function<void()> release = h.hold(*this);
    EXPECT_EQ(can_unload_now_(), S_FALSE);
    release();
    // This call does more than answer: the module is expected to be gone once it returns.
    EXPECT_EQ(can_unload_now_(), S_OK);
    EXPECT_FALSE(module_loaded()) << "an idle module is released and unloaded";
  }
}

// A class factory keeps nothing up by itself: one that outlives its module brings it up again.
TEST_F(ClassServer, BringsTheModuleUpAgainAfterUnloadingIt) {
  // The factory is kept across the unload, so the later CreateInstance goes through a pointer
  // obtained before the module went away.
  IClassFactory* f = factory(shell_);
  ASSERT_TRUE(f);
  ASSERT_TRUE(module_loaded());
  ASSERT_EQ(can_unload_now_(), S_OK);
  ASSERT_FALSE(module_loaded());
  IDispatch* shell = nullptr;
  ASSERT_HRESULT_SUCCEEDED(f->CreateInstance(nullptr, IID_IDispatch, reinterpret_cast<void**>(&shell)));
  EXPECT_TRUE(module_loaded());
  EXPECT_EQ(can_unload_now_(), S_FALSE);
  shell->Release();
  f->Release();
  EXPECT_EQ(can_unload_now_(), S_OK);
}

// The count goes 0, refused, 1, 0, refused. Had the first refusal still counted down to -1, the
// lock would only bring it back to 0 and the matching unlock would fail.
TEST_F(ClassServer, AnUnlockWithoutALockIsRefused) {
  IClassFactory* f = factory(shell_);
  ASSERT_TRUE(f);
  EXPECT_EQ(f->LockServer(FALSE), E_UNEXPECTED);
  EXPECT_HRESULT_SUCCEEDED(f->LockServer(TRUE));
  EXPECT_HRESULT_SUCCEEDED(f->LockServer(FALSE));
  EXPECT_EQ(f->LockServer(FALSE), E_UNEXPECTED);
  f->Release();
  EXPECT_EQ(can_unload_now_(), S_OK);
}

}  // namespace
}  // namespace kztest
