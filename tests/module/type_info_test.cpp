// What the interfaces' descriptions say, against the type information itself: every
// by-reference parameter is found, with its type, through every interface that derives
// from the one declaring it, and every member's name finds the id the type information
// gives it, in any ASCII case. The cases come from the type library itself.
#include <windows.h>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "kzcore.h"
#include "module/interface_description.h"
#include "module/ref.h"
#include "module/type_info.h"

namespace {

using kz::Ref;

// With the default id the name is that of the type itself, otherwise that of the member. A failure
// gives "?" so that trace messages can still be built. Characters are narrowed one by one, which
// keeps plain ASCII names intact.
std::string name_of(ITypeInfo* info, MEMBERID id = MEMBERID_NIL) {
  BSTR name = nullptr;
  if (FAILED(info->GetDocumentation(id, &name, nullptr, nullptr, nullptr)) || !name) return "?";
  std::string text;
  for (const WCHAR* c = name; *c; ++c) text += static_cast<char>(*c);
  SysFreeString(name);
  return text;
}

// One by-reference parameter as its declaring interface describes it.
struct ByReferenceParameter {
  std::string member;
  // The id alone is not enough to find a member again, since a property's get and put share one;
  // the invoke kind beside it tells them apart.
  MEMBERID id;
  WORD kind;
  size_t index;
  // The type behind the pointer, never VT_EMPTY, because parameters with that answer are not
  // collected.
  VARTYPE pointed;
};

bool same_library(ITypeInfo* info, ITypeLib* library) {
  Ref<ITypeLib> home;
  UINT index = 0;
  TLIBATTR* mine = nullptr;
  TLIBATTR* theirs = nullptr;
  // The steps stop at the first failure, which leaves the later pointers null. So the code below
  // returns just what was obtained, each to the library it came from, and any failure counts as
  // "not the same". Libraries are matched by GUID and not by pointer.
  bool same = SUCCEEDED(info->GetContainingTypeLib(home.put(), &index)) && SUCCEEDED(library->GetLibAttr(&mine)) &&
              SUCCEEDED(home->GetLibAttr(&theirs)) && IsEqualGUID(mine->guid, theirs->guid);
  if (mine) library->ReleaseTLibAttr(mine);
  if (theirs) home->ReleaseTLibAttr(theirs);
  return same;
}

// The interface this one derives from inside the library; null at IDispatch or IUnknown.
Ref<ITypeInfo> base_of(ITypeInfo* info, ITypeLib* library) {
  // Implemented type 0 of an interface is its base. IDispatch and IUnknown are described in
  // another library, so the GUID check turns them into null, and that ends the walk up the chain.
  // A failed lookup ends it in the same way.
  HREFTYPE ref = 0;
  Ref<ITypeInfo> base;
  if (FAILED(info->GetRefTypeOfImplType(0, &ref)) || FAILED(info->GetRefTypeInfo(ref, base.put()))) return {};
  return same_library(base.get(), library) ? base : Ref<ITypeInfo>();
}

GUID guid_of(ITypeInfo* info) {
  TYPEATTR* attr = nullptr;
  GUID guid = GUID_NULL;
  if (SUCCEEDED(info->GetTypeAttr(&attr))) {
    guid = attr->guid;
    info->ReleaseTypeAttr(attr);
  }
  return guid;
}

// The by-reference parameters of the members info declares itself (not those it inherits).
std::vector<ByReferenceParameter> own_by_reference_parameters(ITypeInfo* info) {
  std::vector<ByReferenceParameter> found;
  TYPEATTR* attr = nullptr;
  if (FAILED(info->GetTypeAttr(&attr))) return found;
  WORD functions = attr->cFuncs;
  info->ReleaseTypeAttr(attr);
  const kz::InterfaceDescription* own = kz::description_of(guid_of(info));
  if (!own) return found;
  for (WORD f = 0; f < functions; ++f) {
    FUNCDESC* desc = nullptr;
    if (FAILED(info->GetFuncDesc(f, &desc))) continue;
    if (const kz::MemberDescription* member = own->find(desc->memid, static_cast<WORD>(desc->invkind))) {
      for (size_t p = 0; p < member->parameters.size(); ++p) {
        if (member->parameters[p].flags & PARAMFLAG_FRETVAL) break;
        VARTYPE pointed = member->parameters[p].pointed_type();
        if (pointed != VT_EMPTY) {
          found.push_back({name_of(info, desc->memid), desc->memid, static_cast<WORD>(desc->invkind), p, pointed});
        }
      }
    }
    info->ReleaseFuncDesc(desc);
  }
  return found;
}

// The names of the functions of info and of the interfaces it derives from, but IUnknown's
// and IDispatch's, as the library spells them.
std::vector<std::wstring> member_names(ITypeInfo* info) {
  std::vector<std::wstring> names;
  for (Ref<ITypeInfo> at = Ref<ITypeInfo>::share(info); at;) {
    TYPEATTR* attr = nullptr;
    if (FAILED(at->GetTypeAttr(&attr))) break;
    WORD functions = attr->cFuncs;
    bool derived = attr->typekind == TKIND_INTERFACE && attr->cImplTypes > 0;
    at->ReleaseTypeAttr(attr);
    for (WORD f = 0; f < functions; ++f) {
      FUNCDESC* desc = nullptr;
      if (FAILED(at->GetFuncDesc(f, &desc))) continue;
      BSTR name = nullptr;
      if (!(desc->wFuncFlags & FUNCFLAG_FRESTRICTED) &&
          SUCCEEDED(at->GetDocumentation(desc->memid, &name, nullptr, nullptr, nullptr)) && name) {
        names.emplace_back(name);
      }
      SysFreeString(name);
      at->ReleaseFuncDesc(desc);
    }
    HREFTYPE ref = 0;
    Ref<ITypeInfo> base;
    if (!derived || FAILED(at->GetRefTypeOfImplType(0, &ref)) || FAILED(at->GetRefTypeInfo(ref, base.put()))) break;
    at = base;
  }
  return names;
}

std::wstring with_case(std::wstring name, bool upper) {
  for (WCHAR& c : name) c = static_cast<WCHAR>(upper ? towupper(c) : towlower(c));
  return name;
}

// The interface part of every dual or plain interface of the library.
std::vector<Ref<ITypeInfo>> library_interfaces(ITypeLib* library) {
  std::vector<Ref<ITypeInfo>> interfaces;
  for (UINT i = 0; i < library->GetTypeInfoCount(); ++i) {
    TYPEKIND kind;
    // Dual interfaces are listed as TKIND_DISPATCH, so both kinds pass here and the dual flag is
    // checked below.
    if (FAILED(library->GetTypeInfoType(i, &kind)) || (kind != TKIND_INTERFACE && kind != TKIND_DISPATCH)) continue;
    Ref<ITypeInfo> info;
    TYPEATTR* attr = nullptr;
    if (FAILED(library->GetTypeInfo(i, info.put())) || FAILED(info->GetTypeAttr(&attr))) continue;
    // The identifier is copied before the attributes are released, because the lookup below still
    // needs it.
    GUID iid = attr->guid;
    bool plain = kind == TKIND_INTERFACE || (attr->wTypeFlags & TYPEFLAG_FDUAL);
    info->ReleaseTypeAttr(attr);
    if (!plain) continue;  // dispinterfaces of events describe no vtable
    Ref<ITypeInfo> part(kz::type_info_of(iid));
    if (part) interfaces.push_back(part);
  }
  return interfaces;
}

TEST(InheritedMembers, EveryByReferenceParameterIsFoundThroughEveryDerivedInterface) {
  Ref<ITypeInfo> canvas(kz::type_info_of(IID_ICanvas2));
  ASSERT_TRUE(canvas) << "the test program carries the module's type library";
  Ref<ITypeLib> library;
  UINT index = 0;
  ASSERT_HRESULT_SUCCEEDED(canvas->GetContainingTypeLib(library.put(), &index));

  size_t inherited = 0;
  for (const Ref<ITypeInfo>& derived : library_interfaces(library.get())) {
    for (Ref<ITypeInfo> ancestor = base_of(derived.get(), library.get()); ancestor;
         ancestor = base_of(ancestor.get(), library.get())) {
      for (const ByReferenceParameter& param : own_by_reference_parameters(ancestor.get())) {
        ++inherited;
        SCOPED_TRACE(name_of(derived.get()) + "." + param.member + " from " + name_of(ancestor.get()) + ", parameter " +
                     std::to_string(param.index));
        const kz::InterfaceDescription* through = kz::description_of(guid_of(derived.get()));
        ASSERT_TRUE(through);
        const kz::MemberDescription* member = through->find(param.id, param.kind);
        ASSERT_TRUE(member);
        EXPECT_EQ(member->id, param.id);
        ASSERT_LT(param.index, member->parameters.size());
        EXPECT_EQ(member->parameters[param.index].pointed_type(), param.pointed);
      }
    }
  }
  EXPECT_GT(inherited, 0u) << "the library has derived interfaces that inherit by-reference parameters";
}

TEST(InheritedMembers, AMemberNoInterfaceOnTheChainHasIsNotFound) {
  const kz::InterfaceDescription* canvas = kz::description_of(IID_ICanvas2);
  ASSERT_TRUE(canvas);
  EXPECT_EQ(canvas->find(MEMBERID(0x7FFF1234), INVOKE_FUNC), nullptr);
  MEMBERID width = DISPID_UNKNOWN;
  ASSERT_TRUE(canvas->find_id(L"Width", &width));
  EXPECT_TRUE(canvas->find(width, INVOKE_PROPERTYGET));
  EXPECT_EQ(canvas->find(width, INVOKE_FUNC), nullptr) << "a property is no method";
}

// Script engines ask for the id of a name before every call, in the case the script wrote.
TEST(MemberNames, EveryNameFindsTheIdTheTypeInformationGivesInAnyCase) {
  Ref<ITypeInfo> canvas(kz::type_info_of(IID_ICanvas2));
  ASSERT_TRUE(canvas);
  Ref<ITypeLib> library;
  UINT index = 0;
  ASSERT_HRESULT_SUCCEEDED(canvas->GetContainingTypeLib(library.put(), &index));

  size_t checked = 0;
  for (const Ref<ITypeInfo>& info : library_interfaces(library.get())) {
    const kz::InterfaceDescription* description = kz::description_of(guid_of(info.get()));
    ASSERT_TRUE(description) << name_of(info.get());
    for (const std::wstring& written : member_names(info.get())) {
      for (const std::wstring& name : {written, with_case(written, true), with_case(written, false)}) {
        SCOPED_TRACE(name_of(info.get()) + "." + std::string(name.begin(), name.end()));
        LPOLESTR names[] = {const_cast<LPOLESTR>(name.c_str())};
        MEMBERID expected = DISPID_UNKNOWN, found = DISPID_UNKNOWN;
        ASSERT_HRESULT_SUCCEEDED(info->GetIDsOfNames(names, 1, &expected));
        ASSERT_TRUE(description->find_id(name.c_str(), &found));
        EXPECT_EQ(found, expected);
        ++checked;
      }
    }
  }
  EXPECT_GT(checked, 0u);
}

TEST(MemberNames, ANameNoMemberHasIsLeftToTheTypeInformation) {
  const kz::InterfaceDescription* canvas = kz::description_of(IID_ICanvas2);
  ASSERT_TRUE(canvas);
  // Neighbours of real names in the sorted table, a prefix, an extension, and what is not ASCII.
  const WCHAR* const unknown[] = {L"",    L"Draw",        L"DrawRectangles", L"DrawRectangl", L"Widt",  L"Widths",
                                  L"zzz", L"Width\u00e9", L"\uFF37idth",     L"AddRef",       L"Invoke"};
  for (const WCHAR* name : unknown) {
    MEMBERID id = 12345;
    EXPECT_FALSE(canvas->find_id(name, &id)) << std::string(name, name + wcslen(name));
    EXPECT_EQ(id, 12345);
  }
}

// The names a failed call can report: the member's, its interface's and its parameters'.
TEST(MemberNames, MembersKnowTheirInterfaceAndParameterNames) {
  struct Case {
    const WCHAR* member;
    WORD kind;
    const WCHAR* interface_name;
    std::vector<std::wstring> parameters;
  };
  const Case cases[] = {
      {L"DrawRectangle", INVOKE_FUNC, L"ICanvas", {L"x", L"y", L"w", L"h"}},
      {L"GetClipRect", INVOKE_FUNC, L"ICanvas", {L"x", L"y", L"w", L"h"}},
      {L"Pixel", INVOKE_PROPERTYGET, L"ICanvas", {L"x", L"y", L"result"}},
      {L"Pixel", INVOKE_PROPERTYPUT, L"ICanvas", {L"x", L"y", L""}},  // the assigned value has no name
  };
  const kz::InterfaceDescription* canvas = kz::description_of(IID_ICanvas2);
  ASSERT_TRUE(canvas);
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.member, c.member + wcslen(c.member)) + " kind " + std::to_string(c.kind));
    MEMBERID id = DISPID_UNKNOWN;
    ASSERT_TRUE(canvas->find_id(c.member, &id));
    const kz::MemberDescription* member = canvas->find(id, c.kind);
    ASSERT_TRUE(member);
    EXPECT_EQ(member->name, c.member);
    EXPECT_EQ(member->interface_name, c.interface_name);
    std::vector<std::wstring> names;
    for (const kz::ParameterDescription& p : member->parameters) names.push_back(p.name);
    EXPECT_EQ(names, c.parameters);
  }
}

}  // namespace
