// What the type information says about members that an interface inherits: every
// by-reference parameter is found, with its type, through every interface that
// derives from the one declaring it. The cases come from the type library itself.
#include <windows.h>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "kzcore.h"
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

std::vector<ByReferenceParameter> own_by_reference_parameters(ITypeInfo* info) {
  std::vector<ByReferenceParameter> found;
  TYPEATTR* attr = nullptr;
  if (FAILED(info->GetTypeAttr(&attr))) return found;
  // The count is copied out because the attributes are invalid once released.
  WORD functions = attr->cFuncs;
  info->ReleaseTypeAttr(attr);
  for (WORD f = 0; f < functions; ++f) {
    FUNCDESC* desc = nullptr;
    if (FAILED(info->GetFuncDesc(f, &desc))) continue;
    kz::MemberTypes own;
    if (SUCCEEDED(own.find(info, desc->memid, static_cast<WORD>(desc->invkind)))) {
      for (SHORT p = 0; p < desc->cParams; ++p) {
        // The return value is the last parameter and is not an argument the caller passes, so the
        // scan ends there.
        if (own.param_flags(p) & PARAMFLAG_FRETVAL) break;
        VARTYPE pointed = own.pointed_type(p);
        // VT_EMPTY means the parameter is not by reference, so it is skipped.
        if (pointed != VT_EMPTY) {
          found.push_back({name_of(info, desc->memid), desc->memid, static_cast<WORD>(desc->invkind),
                           static_cast<size_t>(p), pointed});
        }
      }
    }
    // This runs whether or not the member was found, as every description obtained must be given
    // back.
    info->ReleaseFuncDesc(desc);
  }
  return found;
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
  // ICanvas2 is just a way into the library; the loops below cover all of its interfaces.
  Ref<ITypeInfo> canvas(kz::type_info_of(IID_ICanvas2));
  ASSERT_TRUE(canvas) << "the test program carries the module's type library";
  Ref<ITypeLib> library;
  UINT index = 0;
  ASSERT_HRESULT_SUCCEEDED(canvas->GetContainingTypeLib(library.put(), &index));

  size_t inherited = 0;
  for (const Ref<ITypeInfo>& derived : library_interfaces(library.get())) {
    // The walk starts at the base, so an interface's own members are left out. For a chain A, B, C
    // with C most derived, C is checked against B's parameters and then A's, and B against A's.
    for (Ref<ITypeInfo> ancestor = base_of(derived.get(), library.get()); ancestor;
         ancestor = base_of(ancestor.get(), library.get())) {
      for (const ByReferenceParameter& param : own_by_reference_parameters(ancestor.get())) {
        ++inherited;
        // The checks sit in four nested levels, so a failure names the derived interface, member,
        // ancestor and parameter index.
        SCOPED_TRACE(name_of(derived.get()) + "." + param.member + " from " + name_of(ancestor.get()) + ", parameter " +
                     std::to_string(param.index));
        kz::MemberTypes through;
        // The id and kind come from the ancestor but the search starts at the derived interface,
        // so it succeeds only if find follows the chain of bases.
        ASSERT_HRESULT_SUCCEEDED(through.find(derived.get(), param.id, param.kind));
        EXPECT_EQ(through.id(), param.id);
        EXPECT_EQ(through.pointed_type(param.index), param.pointed);
      }
    }
  }
  // Without this the test would pass with nothing checked if the loops found no parameters.
  EXPECT_GT(inherited, 0u) << "the library has derived interfaces that inherit by-reference parameters";
}

TEST(InheritedMembers, AMemberNoInterfaceOnTheChainHasIsNotFound) {
  Ref<ITypeInfo> canvas(kz::type_info_of(IID_ICanvas2));
  ASSERT_TRUE(canvas);
  kz::MemberTypes member;
  // An id that no interface declares makes the search run through the whole chain, which must end
  // in an error.
  EXPECT_EQ(member.find(canvas.get(), MEMBERID(0x7FFF1234), INVOKE_FUNC), DISP_E_MEMBERNOTFOUND);
}

}  // namespace
