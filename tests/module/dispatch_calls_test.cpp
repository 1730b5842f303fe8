// What a call through the object pattern's Invoke asks the type information: Invoke alone,
// however far down the interface the member sits, once the interface's description has been
// read. Script engines call thousands of times a second; a walk of the functions per call
// costs more than the work of most members.
#include <windows.h>
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "kzcore.h"
#include "module/com_object.h"
#include "module/interface_description.h"
#include "module/object.h"
#include "module/ref.h"
#include "module/type_info.h"
#include "tests/script_variables.h"

namespace {

using kz::Ref;

// Forwards every question to the real type information and counts it; Invoke is counted
// and answered without calling anything, with the arguments it was given kept.
class TypeInfoCounter : public ITypeInfo {
 public:
  static constexpr auto& kInterfaces = kz::only_interface<TypeInfoCounter, ITypeInfo>;
  explicit TypeInfoCounter(ITypeInfo* real) : real_(Ref<ITypeInfo>::share(real)) {}
  // A method that is never called has no entry here, so comparing the whole map with a single
  // expected pair also proves that nothing else was asked.
  std::map<std::string, int> asked;
  // Variant types from the latest Invoke, in rgvarg order, which puts the last parameter first.
  // Slots at or beyond that call's cArgs keep what an earlier call left there.
  VARTYPE last_types[8] = {};

  // The real call is an argument of count, so it is made before the counter goes up, and its
  // HRESULT comes back unchanged. The other forwarding methods work the same way.
  STDMETHODIMP GetTypeAttr(TYPEATTR** a) override { return count("GetTypeAttr", real_->GetTypeAttr(a)); }
  STDMETHODIMP GetTypeComp(ITypeComp** c) override { return count("GetTypeComp", real_->GetTypeComp(c)); }
  STDMETHODIMP GetFuncDesc(UINT i, FUNCDESC** d) override { return count("GetFuncDesc", real_->GetFuncDesc(i, d)); }
  STDMETHODIMP GetVarDesc(UINT i, VARDESC** d) override { return count("GetVarDesc", real_->GetVarDesc(i, d)); }
  STDMETHODIMP GetNames(MEMBERID id, BSTR* n, UINT max, UINT* got) override {
    return count("GetNames", real_->GetNames(id, n, max, got));
  }
  STDMETHODIMP GetRefTypeOfImplType(UINT i, HREFTYPE* r) override {
    return count("GetRefTypeOfImplType", real_->GetRefTypeOfImplType(i, r));
  }
  STDMETHODIMP GetImplTypeFlags(UINT i, INT* f) override {
    return count("GetImplTypeFlags", real_->GetImplTypeFlags(i, f));
  }
  STDMETHODIMP GetIDsOfNames(LPOLESTR* n, UINT c, MEMBERID* ids) override {
    return count("GetIDsOfNames", real_->GetIDsOfNames(n, c, ids));
  }
  // The call stops here and never reaches real_, which is why the tests can pass a null object to
  // dispatch_invoke. Only the types are copied, as the argument array need not outlive the call.
  // params must not be null.
  STDMETHODIMP Invoke(PVOID, MEMBERID, WORD, DISPPARAMS* params, VARIANT*, EXCEPINFO*, UINT*) override {
    for (UINT i = 0; i < params->cArgs && i < 8; ++i) last_types[i] = params->rgvarg[i].vt;
    return count("Invoke", S_OK);
  }
  STDMETHODIMP GetDocumentation(MEMBERID id, BSTR* n, BSTR* d, DWORD* c, BSTR* f) override {
    return count("GetDocumentation", real_->GetDocumentation(id, n, d, c, f));
  }
  STDMETHODIMP GetDllEntry(MEMBERID id, INVOKEKIND k, BSTR* d, BSTR* n, WORD* o) override {
    return count("GetDllEntry", real_->GetDllEntry(id, k, d, n, o));
  }
  STDMETHODIMP GetRefTypeInfo(HREFTYPE r, ITypeInfo** t) override {
    return count("GetRefTypeInfo", real_->GetRefTypeInfo(r, t));
  }
  STDMETHODIMP AddressOfMember(MEMBERID id, INVOKEKIND k, PVOID* p) override {
    return count("AddressOfMember", real_->AddressOfMember(id, k, p));
  }
  STDMETHODIMP CreateInstance(IUnknown* o, REFIID i, PVOID* p) override {
    return count("CreateInstance", real_->CreateInstance(o, i, p));
  }
  STDMETHODIMP GetMops(MEMBERID id, BSTR* m) override { return count("GetMops", real_->GetMops(id, m)); }
  STDMETHODIMP GetContainingTypeLib(ITypeLib** l, UINT* i) override {
    return count("GetContainingTypeLib", real_->GetContainingTypeLib(l, i));
  }
  // The Release methods have no result, so S_OK merely fills count's second parameter. They are
  // counted as well, so a description fetched and released during a call would leave two entries
  // in the map.
  STDMETHODIMP_(void) ReleaseTypeAttr(TYPEATTR* a) override {
    count("ReleaseTypeAttr", S_OK);
    real_->ReleaseTypeAttr(a);
  }
  STDMETHODIMP_(void) ReleaseFuncDesc(FUNCDESC* d) override {
    count("ReleaseFuncDesc", S_OK);
    real_->ReleaseFuncDesc(d);
  }
  STDMETHODIMP_(void) ReleaseVarDesc(VARDESC* d) override {
    count("ReleaseVarDesc", S_OK);
    real_->ReleaseVarDesc(d);
  }

 private:
  HRESULT count(const char* question, HRESULT answer) {
    // The first question of a kind creates its entry at zero, so one call reads as 1.
    ++asked[question];
    return answer;
  }
  Ref<ITypeInfo> real_;
};

using CountingTypeInfo = kz::Object<TypeInfoCounter, kz::Freed::ByScope>;

// Each member gets a counter of its own and 200 calls, after which the map must be exactly
// {"Invoke", 200}. A question asked on every call would add an entry of 200, and one asked only on
// the first call an entry of 1; either breaks the equality.
TEST(DispatchCalls, ACallAsksTheTypeInformationOnlyToInvokeWhereverTheMemberSits) {
  Ref<ITypeInfo> real(kz::type_info_of(IID_ICanvas2));
  ASSERT_TRUE(real) << "the test program carries the module's type library";
  // The description is fetched before any counter exists, so whatever reading it costs cannot show
  // up in the counts.
  const kz::InterfaceDescription* canvas = kz::description_of(IID_ICanvas2);
  ASSERT_TRUE(canvas);
  // Members early and late in the canvas's own list, one inherited with by-reference
  // parameters, and a property put.
  struct Call {
    const WCHAR* member;
    WORD flags;
    // Passed as cArgs. It may be at most 4, the number of variables each call prepares.
    UINT arguments;
  };
  const Call calls[] = {
      {L"Width", DISPATCH_PROPERTYGET | DISPATCH_METHOD, 0},
      {L"DrawRectangle", DISPATCH_METHOD, 4},
      {L"GetClipRect", DISPATCH_METHOD, 4},
      {L"PenColor", DISPATCH_PROPERTYPUT, 1},
  };
  constexpr int kCalls = 200;
  for (const Call& call : calls) {
    SCOPED_TRACE(std::string(call.member, call.member + wcslen(call.member)));
    MEMBERID id = DISPID_UNKNOWN;
    ASSERT_TRUE(canvas->find_id(call.member, &id));
    CountingTypeInfo counting(real.get());
    for (int i = 0; i < kCalls; ++i) {
      // Made anew in each round, so nothing one call leaves in the variables can influence the
      // next.
      kztest::ScriptVariables<4> variables;
      DISPID put = DISPID_PROPERTYPUT;
      // Automation wants the value of a property put to be a named argument, DISPID_PROPERTYPUT.
      // PenColor therefore passes &put with a named count of 1. Width's flags combine to 3, not
      // the 4 of DISPATCH_PROPERTYPUT, so it passes null and 0, as the two methods do.
      DISPPARAMS params{variables.references, call.flags == DISPATCH_PROPERTYPUT ? &put : nullptr, call.arguments,
                        call.flags == DISPATCH_PROPERTYPUT ? 1u : 0u};
      UINT argError = 0;
      ASSERT_HRESULT_SUCCEEDED(
          kz::dispatch_invoke(&counting, canvas, nullptr, id, call.flags, &params, nullptr, nullptr, &argError));
    }
    EXPECT_EQ(counting.asked, (std::map<std::string, int>{{"Invoke", kCalls}}));
  }
}

// Both members are called with four arguments of type VT_BYREF | VT_VARIANT, as a script passes
// its variables. For GetClipRect each must arrive as VT_BYREF | VT_I2, to match its short*
// parameters; for DrawRectangle each must arrive unchanged.
TEST(DispatchCalls, ByReferenceParametersGetTypedReferencesAndValuesPassAsTheyCame) {
  Ref<ITypeInfo> real(kz::type_info_of(IID_ICanvas2));
  ASSERT_TRUE(real);
  const kz::InterfaceDescription* canvas = kz::description_of(IID_ICanvas2);
  ASSERT_TRUE(canvas);
  struct Case {
    const WCHAR* member;
    // The type that Invoke must see in each of the four slots.
    VARTYPE passed;
  };
  const Case cases[] = {
      {L"GetClipRect", VT_BYREF | VT_I2},         // [out] short*: a typed reference to a temporary
      {L"DrawRectangle", VT_BYREF | VT_VARIANT},  // by value: the type information reads the variant
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.member, c.member + wcslen(c.member)));
    MEMBERID id = DISPID_UNKNOWN;
    ASSERT_TRUE(canvas->find_id(c.member, &id));
    CountingTypeInfo counting(real.get());
    kztest::ScriptVariables<4> variables;
    DISPPARAMS params{variables.references, nullptr, 4, 0};
    ASSERT_HRESULT_SUCCEEDED(
        kz::dispatch_invoke(&counting, canvas, nullptr, id, DISPATCH_METHOD, &params, nullptr, nullptr, nullptr));
    for (int i = 0; i < 4; ++i) EXPECT_EQ(counting.last_types[i], c.passed) << "slot " << i;
    // The retyping has to happen in a copy of the argument array: after the call the script's own
    // variants must still have the type they were passed with.
    for (int i = 0; i < 4; ++i) EXPECT_EQ(variables.references[i].vt, VT_BYREF | VT_VARIANT) << "the caller's own";
  }
}

}  // namespace
