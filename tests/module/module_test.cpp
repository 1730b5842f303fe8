// The module's identity, registration and creation rules, seen from the host.
#include <windows.h>
#include <gtest/gtest.h>

#include "tests/test_host.h"

namespace {

using kztest::ModuleTest;
using kztest::Ref;

using GetModuleInfoFn = void(__stdcall*)(GUID*, DWORD*, WCHAR*, DWORD*);

// The handle adds no reference to the DLL, so there is nothing to free, but the lookup relies on
// the DLL being loaded already. The cast goes through void* because compilers warn about a direct
// cast between unrelated function pointer types.
GetModuleInfoFn module_info() {
  HMODULE dll = GetModuleHandleW(L"kzcore.dll");
  return reinterpret_cast<GetModuleInfoFn>(reinterpret_cast<void*>(GetProcAddress(dll, "_GetModuleInfo")));
}

TEST_F(ModuleTest, ModuleInfoAnswersEachRequestedField) {
  GetModuleInfoFn info = module_info();
  ASSERT_NE(info, nullptr);

  // The size is asked for on its own and counts bytes, terminator included: "KZCore" is 6
  // characters, so (6 + 1) * 2 = 14.
  DWORD bytes = 0;
  info(nullptr, nullptr, nullptr, &bytes);
  EXPECT_EQ(bytes, 14u);

  WCHAR name[16] = {};
  // 99 is a marker unlike the real size of 14, so any write to the size shows up in the check
  // below.
  bytes = 99;
  info(nullptr, nullptr, name, &bytes);
  EXPECT_STREQ(name, L"KZCore");
  EXPECT_EQ(bytes, 99u) << "with a name buffer the size is left alone";

  // Null for the name and the size leaves just the identifier and the version to be filled in. The
  // version must equal the one passed at registration, which the next test checks.
  GUID library = GUID_NULL;
  DWORD version = 0;
  info(&library, &version, nullptr, nullptr);
  EXPECT_TRUE(IsEqualGUID(library, LIBID_KZCoreLib));
  EXPECT_EQ(version, 0x000F0003u);
}

TEST_F(ModuleTest, RegistersTheLibraryThenTwentyFourClassesInOrder) {
  static const WCHAR* const kNames[] = {
      L"CSystem",           L"CShell",           L"KZClipboard",      L"KZSysInfo",
      L"CHostedWindow",     L"CScrollBar",       L"CWrappedString",   L"CTextEdit",
      L"CGridBase",         L"CPopupKeyboard",   L"CSymbianLauncher", L"CPersistenceManager",
      L"CWin32Persistence", L"CNativeFormatter", L"CAudioManager",    L"CLocalizationManager",
      L"CFileManager",      L"CPDBManager",      L"CSocketManager",   L"CSerialManager",
      L"CTimerManager",     L"CInputBox",        L"CMessageBox",      L"CImageFactory"};
  const auto& libraries = host_.runtime()->libraries();
  // A wrong count stops the test here, before libraries[0] is read from a possibly empty list.
  ASSERT_EQ(libraries.size(), 1u);
  EXPECT_TRUE(IsEqualGUID(libraries[0].clsid, LIBID_KZCoreLib));
  EXPECT_EQ(libraries[0].name, L"KZCore");
  EXPECT_EQ(libraries[0].version, 0x000F0003u);

  const auto& classes = host_.runtime()->classes();
  // The loop below indexes kNames by position, so the count has to match the 24 names before it
  // starts. Adding a class means extending the table in registration order and changing this
  // number.
  ASSERT_EQ(classes.size(), 24u);
  for (size_t i = 0; i < classes.size(); ++i) {
    EXPECT_EQ(classes[i].name, kNames[i]) << "class " << i + 1;
    EXPECT_EQ(classes[i].version, 0x000F0003u);
    // Each identifier is compared with all earlier ones, which covers every pair once (24 * 23 / 2
    // = 276) and catches an identifier copied from another class.
    for (size_t j = 0; j < i; ++j) EXPECT_FALSE(IsEqualCLSID(classes[i].clsid, classes[j].clsid));
  }
}

TEST_F(ModuleTest, ClassesThatCannotBeMadeFailWithClassNotAvailable) {
  const GUID unknown = {0x12345678, 0x1234, 0x1234, {1, 2, 3, 4, 5, 6, 7, 8}};
  const struct {
    const char* name;
    const CLSID* id;
  } cases[] = {
      {"GAP: the launcher, not built on the desktop (fails once it is)", &CLSID_CSymbianLauncher},
      {"a class of no table", &unknown},
  };
  for (const auto& c : cases) {
    Ref<IUnknown> object;
    EXPECT_EQ(host_.module()->CreateInstance(*c.id, nullptr, IID_IUnknown, object.put_void()),
              CLASS_E_CLASSNOTAVAILABLE)
        << c.name;
    EXPECT_FALSE(object) << c.name;
  }
}

TEST_F(ModuleTest, TheLibraryIdentifierCreatesTheModuleItself) {
  Ref<IKZModule> module;
  // The library identifier is passed where a class identifier normally goes. The result is another
  // reference to the existing module, not a second module, and Ref gives it back at the end of the
  // test.
  ASSERT_HRESULT_SUCCEEDED(host_.module()->CreateInstance(LIBID_KZCoreLib, nullptr, IID_IKZModule, module.put_void()));
  EXPECT_EQ(module.get(), host_.module());
}

TEST_F(ModuleTest, OnlyTheHostedWindowHasAClassObject) {
  Ref<IUnknown> factory;
  // The refused class comes first, so factory is still null and can be reused for the request that
  // succeeds.
  EXPECT_EQ(host_.module()->GetClassObject(CLSID_CShell, IID_IClassFactory, factory.put_void()), E_NOTIMPL);
  EXPECT_FALSE(factory);
  ASSERT_HRESULT_SUCCEEDED(host_.module()->GetClassObject(CLSID_CHostedWindow, IID_IClassFactory, factory.put_void()));
  Ref<IUnknown> again;
  // The first factory is still held here, so equal pointers cannot come from a freed object's
  // address being used again. Asking for IUnknown instead of IClassFactory must also lead to the
  // same pointer.
  ASSERT_HRESULT_SUCCEEDED(host_.module()->GetClassObject(CLSID_CHostedWindow, IID_IUnknown, again.put_void()));
  EXPECT_EQ(factory.get(), again.get()) << "the factory is made once and kept";
}

TEST_F(ModuleTest, QueryInterfaceSeparatesTheModuleAndSignatureInterfaces) {
  IKZModule* module = host_.module();
  Ref<IUnknown> unknown;
  Ref<IKZModuleSignature> signature;
  ASSERT_HRESULT_SUCCEEDED(module->QueryInterface(IID_IUnknown, unknown.put_void()));
  ASSERT_HRESULT_SUCCEEDED(module->QueryInterface(IID_IKZModuleSignature, signature.put_void()));
  // The casts to void* compare raw addresses. IUnknown and the signature interface share one
  // address, while IKZModule sits at another, so a pointer to one must not be cast to the other
  // without QueryInterface.
  EXPECT_EQ(static_cast<void*>(unknown.get()), static_cast<void*>(signature.get()));
  EXPECT_NE(static_cast<void*>(unknown.get()), static_cast<void*>(module));
  // Two calls are compared with each other, so the test requires a stable signature and not a
  // particular value.
  EXPECT_EQ(signature->Signature(), signature->Signature());

  Ref<IUnknown> other;
  EXPECT_EQ(module->QueryInterface(IID_IDispatch, other.put_void()), E_NOINTERFACE);
  EXPECT_FALSE(other);
}

TEST_F(ModuleTest, ReleaseDownToTheHostsReferenceTellsTheHost) {
  IKZModule* module = host_.module();
  // Just the difference is checked later, so idle calls made before this test do not matter.
  int before = host_.runtime()->idle_calls();
  module->AddRef();
  EXPECT_EQ(module->Release(), 1u) << "the module returns what the host answers";
  EXPECT_EQ(host_.runtime()->idle_calls(), before + 1);
}

TEST(Registration, WithoutTheRuntimeKeyRegistrationFailsUnexpectedly) {
  // This test uses no fixture, so it loads the DLL itself and pairs that with FreeLibrary at the
  // end.
  HMODULE dll = LoadLibraryW((kztest::program_folder() + L"kzcore.dll").c_str());
  ASSERT_NE(dll, nullptr);
  // The key has to be gone before either export is called. The result is ignored because a key
  // that was never there is equally good.
  RegDeleteKeyW(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Quorvex");
  using Fn = HRESULT(__stdcall*)();
  auto reg = reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(dll, "DllRegisterServer")));
  auto unreg = reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(dll, "DllUnregisterServer")));
  EXPECT_EQ(reg(), E_UNEXPECTED);
  EXPECT_EQ(unreg(), E_UNEXPECTED);
  FreeLibrary(dll);
}

}  // namespace
