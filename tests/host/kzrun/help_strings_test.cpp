// Every interface, dispinterface, coclass, enumeration and member that the module's and
// the runner's type libraries describe carries a help string, which the object browser and
// the generated reference show.
#include <windows.h>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "module/ref.h"
#include "tests/test_host.h"

namespace kztest {
namespace {

std::string narrow(BSTR text) {
  std::string result;
  for (UINT i = 0; text && i < SysStringLen(text); ++i) result += static_cast<char>(text[i]);
  return result;
}

// "Type" or "Type.Member" for each description without help text.
std::vector<std::string> undocumented(ITypeLib* library) {
  std::vector<std::string> missing;
  for (UINT t = 0; t < library->GetTypeInfoCount(); ++t) {
    kz::Ref<ITypeInfo> info;
    if (FAILED(library->GetTypeInfo(t, info.put()))) continue;
    BSTR name = nullptr, help = nullptr;
    info->GetDocumentation(MEMBERID_NIL, &name, &help, nullptr, nullptr);
    std::string type = narrow(name);
    // The system's own interfaces, and types widl names itself (a system structure that
    // a signature uses), are not this library's to describe.
    if (type == "IUnknown" || type == "IDispatch" || type.rfind("__WIDL_", 0) == 0) {
      SysFreeString(name);
      SysFreeString(help);
      continue;
    }
    TYPEATTR* attributes = nullptr;
    info->GetTypeAttr(&attributes);
    // Aliases carry no text of their own; enumerations document their members beside them.
    bool documented_kind = attributes && attributes->typekind != TKIND_ALIAS;
    if (documented_kind && SysStringLen(help) == 0) missing.push_back(type);
    SysFreeString(name);
    SysFreeString(help);
    for (UINT f = 0; attributes && f < attributes->cFuncs; ++f) {
      FUNCDESC* function = nullptr;
      if (FAILED(info->GetFuncDesc(f, &function))) continue;
      BSTR member = nullptr, text = nullptr;
      info->GetDocumentation(function->memid, &member, &text, nullptr, nullptr);
      // A dispinterface of a dual interface repeats IDispatch's own members.
      bool inherited = function->oVft < 7 * sizeof(void*) && attributes->typekind == TKIND_DISPATCH &&
                       (attributes->wTypeFlags & TYPEFLAG_FDUAL);
      if (!inherited && SysStringLen(text) == 0) missing.push_back(type + "." + narrow(member));
      SysFreeString(member);
      SysFreeString(text);
      info->ReleaseFuncDesc(function);
    }
    if (attributes) info->ReleaseTypeAttr(attributes);
  }
  return missing;
}

class HelpStrings : public ::testing::TestWithParam<const wchar_t*> {};

TEST_P(HelpStrings, DescribeEveryTypeAndMember) {
  std::wstring path = program_folder() + GetParam();
  kz::Ref<ITypeLib> library;
  ASSERT_HRESULT_SUCCEEDED(LoadTypeLibEx(path.c_str(), REGKIND_NONE, library.put()));
  std::string list;
  for (const std::string& name : undocumented(library.get())) list += "\n  " + name;
  EXPECT_EQ("", list) << "without a helpstring in the IDL:";
}

INSTANTIATE_TEST_SUITE_P(Libraries, HelpStrings, ::testing::Values(L"kzcore.dll", L"kzrun.exe"));

}  // namespace
}  // namespace kztest
