// regsvr32 and regsvr32 /u in the test prefix: what registration writes for every
// class and interface of the module's type library, and that unregistration takes
// exactly that away again.
#include <windows.h>
#include <gtest/gtest.h>
#include <oleauto.h>
#include <string>
#include <vector>

#include "tests/host/class_server/registered_module.h"

namespace kztest {
namespace {

// The keys the module's type library implies: its classes, their ProgIDs, its interfaces.
struct LibraryKeys {
  std::wstring library;
  std::vector<std::wstring> classes;              // "CLSID\{...}"
  std::vector<std::wstring> prog_ids;             // "KZCore.Name"
  std::vector<std::wstring> dispatch_interfaces;  // "Interface\{...}" of the automation interfaces
  std::vector<std::wstring> interfaces;           // every interface
};

LibraryKeys keys_of_module() {
  LibraryKeys keys;
  ITypeLib* library = nullptr;
  if (FAILED(LoadTypeLibEx(RegisteredModule::module_path().c_str(), REGKIND_NONE, &library))) return keys;
  TLIBATTR* attr = nullptr;
  library->GetLibAttr(&attr);
  keys.library = L"TypeLib\\" + guid_text(attr->guid);
  library->ReleaseTLibAttr(attr);
  for (UINT i = 0, n = library->GetTypeInfoCount(); i < n; ++i) {
    ITypeInfo* info = nullptr;
    if (FAILED(library->GetTypeInfo(i, &info))) continue;
    TYPEATTR* type = nullptr;
    BSTR name = nullptr;
    info->GetTypeAttr(&type);
    library->GetDocumentation(static_cast<INT>(i), &name, nullptr, nullptr, nullptr);
    std::wstring guid = guid_text(type->guid);
    if (type->typekind == TKIND_COCLASS && (type->wTypeFlags & TYPEFLAG_FCANCREATE)) {
      keys.classes.push_back(L"CLSID\\" + guid);
      keys.prog_ids.push_back(std::wstring(L"KZCore.") + name);
    } else if (type->typekind == TKIND_INTERFACE || type->typekind == TKIND_DISPATCH) {
      keys.interfaces.push_back(L"Interface\\" + guid);
      if (type->typekind == TKIND_DISPATCH) keys.dispatch_interfaces.push_back(L"Interface\\" + guid);
    }
    SysFreeString(name);
    info->ReleaseTypeAttr(type);
    info->Release();
  }
  library->Release();
  return keys;
}

std::string narrow(const std::wstring& text) { return std::string(text.begin(), text.end()); }

void expect_no_key_of(const LibraryKeys& keys) {
  std::vector<std::wstring> all = keys.classes;
  all.insert(all.end(), keys.prog_ids.begin(), keys.prog_ids.end());
  all.insert(all.end(), keys.interfaces.begin(), keys.interfaces.end());
  all.push_back(keys.library);
  for (const std::wstring& key : all) EXPECT_FALSE(class_key_exists(key)) << narrow(key) << " is left";
}

TEST(Unregistration, LeavesNoKeyOfTheModuleBehind) {
  LibraryKeys keys = keys_of_module();
  ASSERT_EQ(keys.classes.size(), 24u);
  {
    RegisteredModule registration;
    ASSERT_EQ(registration.register_result(), 0u);
    for (const std::wstring& key : keys.classes) {
      SCOPED_TRACE(narrow(key));
      EXPECT_EQ(class_text(key + L"\\InprocServer32"), program_folder() + L"kzclassserver.dll");
      EXPECT_EQ(class_text(key + L"\\InprocServer32", L"ThreadingModel"), L"Apartment");
      EXPECT_EQ(class_text(key, L"Module"), RegisteredModule::module_path());
    }
    for (const std::wstring& key : keys.prog_ids) EXPECT_TRUE(class_key_exists(key + L"\\CLSID")) << narrow(key);
    for (const std::wstring& key : keys.dispatch_interfaces) EXPECT_TRUE(class_key_exists(key)) << narrow(key);
    EXPECT_TRUE(class_key_exists(keys.library));
    EXPECT_EQ(registration.unregister(), 0u);
  }
  expect_no_key_of(keys);
}

// A registration that fails half-way takes back what it wrote. The ProgID key of a class in
// the middle is made volatile beforehand: the registry refuses the lasting subkey below it
// (ERROR_CHILD_MUST_BE_VOLATILE) after the library and the classes before it are written.
TEST(Unregistration, AFailedRegistrationLeavesNothing) {
  LibraryKeys keys = keys_of_module();
  ASSERT_GE(keys.prog_ids.size(), 3u);
  const std::wstring blocked = keys.prog_ids[keys.prog_ids.size() / 2];
  HKEY volatile_key = nullptr;
  ASSERT_EQ(RegCreateKeyExW(HKEY_CLASSES_ROOT, blocked.c_str(), 0, nullptr, REG_OPTION_VOLATILE, KEY_WRITE, nullptr,
                            &volatile_key, nullptr),
            ERROR_SUCCESS);
  RegCloseKey(volatile_key);
  {
    RegisteredModule registration;
    EXPECT_NE(registration.register_result(), 0u);
    SCOPED_TRACE("the class " + narrow(blocked) + " could not be written");
    EXPECT_EQ(class_text(blocked), L"(missing)");
    LibraryKeys others = keys;
    others.prog_ids.erase(others.prog_ids.begin() + static_cast<std::ptrdiff_t>(keys.prog_ids.size() / 2));
    expect_no_key_of(others);
  }
  RegDeleteTreeW(HKEY_CLASSES_ROOT, blocked.c_str());
  RegDeleteKeyW(HKEY_CLASSES_ROOT, blocked.c_str());
}

TEST(Unregistration, LeavesWhatOthersPutBesideTheModulesKeys) {
  LibraryKeys keys = keys_of_module();
  ASSERT_FALSE(keys.classes.empty());
  struct Foreign {
    std::wstring key;
    const wchar_t* name;
  };
  const std::wstring clsid = keys.classes.front();
  const Foreign foreign[] = {
      {clsid + L"\\Implemented Categories\\{40FC6ED4-2438-11CF-A3DB-080036F12502}", L""},
      {clsid, L"AppID"},
      {clsid + L"\\InprocServer32", L"Comment"},
      {keys.prog_ids.front(), L"EditFlags"},
  };
  RegisteredModule registration;
  ASSERT_EQ(registration.register_result(), 0u);
  for (const Foreign& f : foreign) {
    ASSERT_EQ(RegSetKeyValueW(HKEY_CLASSES_ROOT, f.key.c_str(), f.name, REG_SZ, L"theirs", 14), ERROR_SUCCESS);
  }
  EXPECT_EQ(registration.unregister(), 0u);
  for (const Foreign& f : foreign) {
    EXPECT_EQ(class_text(f.key, f.name), L"theirs") << narrow(f.key);
  }
  // Of ours, only the keys that hold the foreign values are left, and nothing of ours in them.
  EXPECT_EQ(class_text(clsid, L"Module"), L"(missing)");
  EXPECT_EQ(class_text(clsid + L"\\InprocServer32"), L"(missing)");
  EXPECT_FALSE(class_key_exists(clsid + L"\\ProgID"));
  EXPECT_FALSE(class_key_exists(keys.prog_ids.front() + L"\\CLSID"));
  EXPECT_FALSE(class_key_exists(keys.classes.back()));
  RegDeleteTreeW(HKEY_CLASSES_ROOT, clsid.c_str());
  RegDeleteTreeW(HKEY_CLASSES_ROOT, keys.prog_ids.front().c_str());
}

}  // namespace
}  // namespace kztest
