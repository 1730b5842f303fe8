// The browsable reference against the type library the module carries: every type,
// member, parameter (with its type) and enumeration value that ITypeLib reports is in
// docs/reference/, and the reference names nothing the library lacks. The library is
// read through ITypeLib, not from the IDL, so a fault of the page writer's IDL reading
// cannot hide here.
#include <windows.h>
#include <oleauto.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "module/ref.h"

namespace {

// A type library keeps one spelling of each name for the whole library (the first one it
// met), as the scripting language ignores case: members are compared without regard to case.
struct NoCase {
  bool operator()(const std::string& a, const std::string& b) const {
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](unsigned char x, unsigned char y) {
      return std::tolower(x) < std::tolower(y);
    });
  }
};
using MemberNames = std::set<std::string, NoCase>;

namespace fs = std::filesystem;
using kz::Ref;

std::string narrow(const WCHAR* text) {
  std::string out;
  for (; text && *text; ++text) out += static_cast<char>(*text < 128 ? *text : '?');
  return out;
}

std::string take_bstr(BSTR text) {
  std::string out = narrow(text);
  SysFreeString(text);
  return out;
}

// "const WCHAR *" -> "WCHAR*": the library keeps no const.
std::string remove_blanks(std::string text) {
  if (text.rfind("const ", 0) == 0) text = text.substr(6);
  std::string out;
  for (char c : text)
    if (c != ' ') out += c;
  return out;
}

// How the pages write text: the angle brackets as entities.
std::string as_written(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == '<')
      out += "&lt;";
    else if (c == '>')
      out += "&gt;";
    else if (c == '\n')
      out += ' ';
    else
      out += c;
  }
  return out;
}

// The pages, cut at their headings: "## `Type`" and "### `Type.Member`".

struct Reference {
  std::map<std::string, std::string> types;            // type name -> its section
  std::map<std::string, std::string, NoCase> members;  // "Type.Member" -> its section
  std::map<std::string, std::string> page_of;

  static Reference read(const fs::path& folder) {
    Reference reference;
    for (const auto& file : fs::directory_iterator(folder)) {
      if (file.path().extension() != ".md" || file.path().filename() == "README.md") continue;
      std::ifstream in(file.path());
      std::string line, type, member;
      while (std::getline(in, line)) {
        if (line.rfind("## `", 0) == 0 && line.size() > 5 && line.back() == '`') {
          type = line.substr(4, line.size() - 5);
          member.clear();
          reference.page_of[type] = file.path().filename().string();
          reference.types[type];
        } else if (line.rfind("### `", 0) == 0 && line.size() > 6 && line.back() == '`') {
          member = line.substr(5, line.size() - 6);
          reference.members[member];
        }
        if (!type.empty()) reference.types[type] += line + "\n";
        if (!member.empty()) reference.members[member] += line + "\n";
      }
    }
    return reference;
  }
};

// IDL spellings of an automation type as the type library describes it.
std::set<std::string> spellings(ITypeInfo* info, const TYPEDESC& type) {
  switch (type.vt) {
    case VT_I2: return {"short", "SHORT", "WCHAR"};  // widl stores WCHAR as a 16-bit integer
    case VT_I4: return {"long", "LONG", "int", "INT"};
    case VT_INT: return {"int", "INT"};
    case VT_UI4: return {"DWORD", "ULONG", "unsignedlong", "UINT"};
    case VT_UINT: return {"UINT", "unsignedint"};
    case VT_UI2: return {"unsignedshort", "USHORT", "WORD", "WCHAR"};
    case VT_UI1: return {"unsignedchar", "BYTE", "byte"};
    case VT_I1: return {"char", "CHAR"};
    case VT_R4: return {"float", "FLOAT"};
    case VT_R8: return {"double", "DOUBLE"};
    case VT_BOOL: return {"VARIANT_BOOL"};
    case VT_BSTR: return {"BSTR"};
    case VT_DATE: return {"DATE"};
    case VT_CY: return {"CY", "CURRENCY"};
    case VT_VARIANT: return {"VARIANT"};
    case VT_DISPATCH: return {"IDispatch*"};  // the pointer is part of the type
    case VT_UNKNOWN: return {"IUnknown*"};
    case VT_HRESULT: return {"HRESULT"};
    case VT_VOID: return {"void"};
    case VT_LPWSTR: return {"LPWSTR", "WCHAR*", "constWCHAR*", "LPCWSTR"};
    case VT_LPSTR: return {"LPSTR", "char*", "constchar*", "LPCSTR"};
    case VT_PTR: {
      std::set<std::string> out;
      for (const auto& inner : spellings(info, *type.lptdesc)) out.insert(inner + "*");
      return out;
    }
    case VT_SAFEARRAY: {
      std::set<std::string> out;
      for (const auto& inner : spellings(info, *type.lptdesc)) out.insert("SAFEARRAY(" + inner + ")");
      return out;
    }
    case VT_USERDEFINED: {
      Ref<ITypeInfo> named;
      BSTR name = nullptr;
      if (FAILED(info->GetRefTypeInfo(type.hreftype, named.put())) ||
          FAILED(named->GetDocumentation(MEMBERID_NIL, &name, nullptr, nullptr, nullptr)))
        return {"?"};
      return {take_bstr(name)};
    }
    default: return {"vt" + std::to_string(type.vt)};
  }
}

// A row "| `name` | `type` ..." of a member's parameter table; with no name, any row
// of one of the types.

bool has_parameter(const std::string& section, const std::string& name, const std::set<std::string>& types,
                   std::string& written) {
  std::istringstream lines(section);
  std::string line;
  written = "(no row)";
  while (std::getline(lines, line)) {
    if (line.rfind("| `", 0) != 0) continue;
    size_t name_end = line.find("` | `", 3);
    if (name_end == std::string::npos) continue;
    const std::string row_name = line.substr(3, name_end - 3);
    if (!name.empty() && (NoCase()(row_name, name) || NoCase()(name, row_name))) continue;
    size_t start = name_end + 5;
    written = line.substr(start, line.find('`', start) - start);
    if (types.count(remove_blanks(written))) return true;
    if (!name.empty()) return false;
  }
  return false;
}

// The value cell of "| `NAME` | value |" in an enumeration's table.
// The value and the help text of the constant's row: "| `name` | value | help |".
bool enum_value(const std::string& section, const std::string& name, long long& value, std::string& help) {
  std::istringstream lines(section);
  std::string line;
  const std::string start = "| `" + name + "` | ";
  while (std::getline(lines, line)) {
    if (line.rfind(start, 0) != 0) continue;
    size_t value_end = line.find(" |", start.size());
    std::string cell = line.substr(start.size(), value_end - start.size());
    char* end = nullptr;
    value = std::strtoll(cell.c_str(), &end, 0);
    if (*end) return false;
    if (value > 0x7FFFFFFF) value -= 0x100000000LL;  // hexadecimal colours are signed 32-bit values
    size_t help_end = line.rfind(" |");
    help = help_end > value_end + 2 ? line.substr(value_end + 2, help_end - value_end - 2) : "";
    help.erase(0, help.find_first_not_of(' '));
    return true;
  }
  return false;
}

// Types of the platform that the library carries because members use them, and the
// names widl gives to anonymous types: the project's pages do not describe them.
bool platform_type(const std::string& name) {
  return name == "IUnknown" || name == "IDispatch" || name == "GUID" || name.rfind("__WIDL_", 0) == 0;
}

class ReferenceTest : public testing::Test {
 protected:
  void SetUp() override {
    const char* build = std::getenv("KZ_BUILD_DIR");
    const char* source = std::getenv("KZ_SOURCE_DIR");
    ASSERT_TRUE(build && source) << "KZ_BUILD_DIR and KZ_SOURCE_DIR name the build and the sources";
    std::wstring module = (fs::path(build) / "bin" / "kzcore.dll").wstring();
    ASSERT_EQ(S_OK, LoadTypeLibEx(module.c_str(), REGKIND_NONE, library_.put())) << "kzcore.dll carries its library";
    reference_ = Reference::read(fs::path(source) / "docs" / "reference");
    ASSERT_FALSE(reference_.types.empty()) << "docs/reference has no type sections";
  }

  std::string type_name(ITypeInfo* info) {
    BSTR name = nullptr;
    info->GetDocumentation(MEMBERID_NIL, &name, nullptr, nullptr, nullptr);
    return take_bstr(name);
  }

  std::string help(ITypeInfo* info, MEMBERID id) {
    BSTR text = nullptr;
    info->GetDocumentation(id, nullptr, &text, nullptr, nullptr);
    return take_bstr(text);
  }

  // Calls `visit` with each variable (property, constant, field) of the type and its name.
  template <typename Visit>
  void for_each_variable(ITypeInfo* info, Visit visit) {
    TYPEATTR* attr = nullptr;
    ASSERT_EQ(S_OK, info->GetTypeAttr(&attr));
    WORD variables = attr->cVars;
    info->ReleaseTypeAttr(attr);
    for (WORD i = 0; i < variables; ++i) {
      VARDESC* variable = nullptr;
      ASSERT_EQ(S_OK, info->GetVarDesc(i, &variable));
      BSTR name = nullptr;
      info->GetDocumentation(variable->memid, &name, nullptr, nullptr, nullptr);
      visit(*variable, take_bstr(name));
      info->ReleaseVarDesc(variable);
    }
  }

  // The functions a script sees: the interface half of a dual interface holds only
  // its own members; a pure dispinterface lists its methods itself.
  void check_functions(ITypeInfo* info, const std::string& type, MemberNames& seen) {
    TYPEATTR* attr = nullptr;
    ASSERT_EQ(S_OK, info->GetTypeAttr(&attr));
    WORD functions = attr->cFuncs;
    info->ReleaseTypeAttr(attr);
    for (WORD i = 0; i < functions; ++i) {
      FUNCDESC* function = nullptr;
      ASSERT_EQ(S_OK, info->GetFuncDesc(i, &function));
      BSTR names[32] = {};
      UINT count = 0;
      info->GetNames(function->memid, names, 32, &count);
      std::string member = narrow(names[0]);
      std::string key = type + "." + member;
      seen.insert(key);
      auto section = reference_.members.find(key);
      if (section == reference_.members.end()) {
        ADD_FAILURE() << key << " is missing from docs/reference/" << reference_.page_of[type];
      } else {
        std::string text = help(info, function->memid);
        EXPECT_NE(std::string::npos, section->second.find(as_written(text)))
            << key << " lacks its help \"" << text << "\"";
        // The library names the parameters of a member id once, after its first accessor,
        // so a property put's value is found by its type alone.
        bool put = function->invkind == INVOKE_PROPERTYPUT || function->invkind == INVOKE_PROPERTYPUTREF;
        for (UINT p = 0; p < function->cParams && (put || p + 1 < count); ++p) {
          std::string name = put ? "" : narrow(names[p + 1]);
          std::string written;
          std::set<std::string> types = spellings(info, function->lprgelemdescParam[p].tdesc);
          EXPECT_TRUE(has_parameter(section->second, name, types, written))
              << key << " parameter " << name << " is written as " << written << ", the library has " << *types.begin();
        }
      }
      for (UINT n = 0; n < count; ++n) SysFreeString(names[n]);
      info->ReleaseFuncDesc(function);
    }
    for_each_variable(info, [&](const VARDESC&, const std::string& name) {
      std::string key = type + "." + name;
      seen.insert(key);
      EXPECT_TRUE(reference_.members.count(key)) << key << " is missing from docs/reference";
    });
  }

  void check_enum(ITypeInfo* info, const std::string& type) {
    const std::string& section = reference_.types[type];
    for_each_variable(info, [&](const VARDESC& variable, const std::string& constant) {
      VARIANT value;
      VariantInit(&value);
      VariantChangeType(&value, variable.lpvarValue, 0, VT_I4);
      long long written = 0;
      std::string help;
      if (!enum_value(section, constant, written, help)) {
        ADD_FAILURE() << type << "." << constant << " has no row with a number";
        return;
      }
      EXPECT_EQ(value.lVal, written) << type << "." << constant;
      // The library cannot carry help on a constant: its text is the IDL's comment beside it.
      EXPECT_FALSE(help.empty()) << type << "." << constant << " has no help: write it as // \"...\" beside it";
    });
  }

  void check_fields(ITypeInfo* info, const std::string& type) {
    for_each_variable(info, [&](const VARDESC&, const std::string& field) {
      EXPECT_NE(std::string::npos, reference_.types[type].find("| `" + field + "` | ")) << type << "." << field;
    });
  }

  void check_coclass(ITypeInfo* info, const std::string& type) {
    TYPEATTR* attr = nullptr;
    ASSERT_EQ(S_OK, info->GetTypeAttr(&attr));
    WORD implemented = attr->cImplTypes;
    info->ReleaseTypeAttr(attr);
    for (WORD i = 0; i < implemented; ++i) {
      HREFTYPE ref = 0;
      Ref<ITypeInfo> other;
      ASSERT_EQ(S_OK, info->GetRefTypeOfImplType(i, &ref));
      ASSERT_EQ(S_OK, info->GetRefTypeInfo(ref, other.put()));
      std::string name = type_name(other.get());
      const std::string& section = reference_.types[type];
      EXPECT_TRUE(section.find("| " + name + " |") != std::string::npos ||
                  section.find("| [" + name + "](") != std::string::npos)
          << type << " does not list " << name;
    }
  }

  Ref<ITypeLib> library_;
  Reference reference_;
};

TEST_F(ReferenceTest, EveryTypeMemberParameterAndValueOfTheLibraryIsWritten) {
  std::set<std::string> types;
  MemberNames members;
  for (UINT i = 0; i < library_->GetTypeInfoCount(); ++i) {
    Ref<ITypeInfo> info;
    ASSERT_EQ(S_OK, library_->GetTypeInfo(i, info.put()));
    TYPEATTR* attr = nullptr;
    ASSERT_EQ(S_OK, info->GetTypeAttr(&attr));
    TYPEKIND kind = attr->typekind;
    bool dual = (attr->wTypeFlags & TYPEFLAG_FDUAL) != 0;
    info->ReleaseTypeAttr(attr);
    std::string name = type_name(info.get());
    types.insert(name);
    if (platform_type(name)) continue;
    auto section = reference_.types.find(name);
    if (section == reference_.types.end()) {
      ADD_FAILURE() << name << " is missing from docs/reference";
      continue;
    }
    std::string text = help(info.get(), MEMBERID_NIL);
    EXPECT_NE(std::string::npos, section->second.find(as_written(text)))
        << name << " lacks its help \"" << text << "\"";
    SCOPED_TRACE(name);
    if (kind == TKIND_DISPATCH && dual) {
      HREFTYPE ref = 0;
      Ref<ITypeInfo> vtable;
      ASSERT_EQ(S_OK, info->GetRefTypeOfImplType(-1, &ref));
      ASSERT_EQ(S_OK, info->GetRefTypeInfo(ref, vtable.put()));
      check_functions(vtable.get(), name, members);
    } else if (kind == TKIND_RECORD) {
      check_fields(info.get(), name);
    } else if (kind == TKIND_DISPATCH || kind == TKIND_INTERFACE) {
      check_functions(info.get(), name, members);
    } else if (kind == TKIND_ENUM) {
      check_enum(info.get(), name);
    } else if (kind == TKIND_COCLASS) {
      check_coclass(info.get(), name);
    }
  }
  // And the other way: a page that names a type or a member the library lacks is stale.
  for (const auto& [name, section] : reference_.types)
    EXPECT_TRUE(types.count(name)) << name << " is in docs/reference/" << reference_.page_of[name]
                                   << " but not in the type library";
  for (const auto& [name, section] : reference_.members)
    EXPECT_TRUE(members.count(name)) << name << " is in docs/reference but not in the type library";
}

}  // namespace
