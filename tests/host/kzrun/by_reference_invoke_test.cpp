// The object pattern's Invoke with the by-reference variants that script engines
// pass, on the runner's HostByRef: which argument a refused value is reported at.
#include <gtest/gtest.h>

#include "host/kzrun/host_by_ref.h"

namespace kztest {
namespace {

// A by-reference variant as a script engine passes a variable, over its own value.
struct ScriptVariable {
  VARIANT value;
  VARIANT reference;
  explicit ScriptVariable(const VARIANT& initial) {
    VariantInit(&value);
    VariantCopy(&value, const_cast<VARIANT*>(&initial));
    reference.vt = VT_BYREF | VT_VARIANT;
    reference.pvarVal = &value;
  }
  ~ScriptVariable() { VariantClear(&value); }
};

VARIANT long_value(long n) {
  VARIANT v;
  v.vt = VT_I4;
  v.lVal = n;
  return v;
}

VARIANT text_value(const wchar_t* text) {
  VARIANT v;
  v.vt = VT_BSTR;
  v.bstrVal = const_cast<BSTR>(text);  // copied by ScriptVariable, never freed here
  return v;
}

struct InvokeCase {
  const wchar_t* member;
  WORD flags;
  // In the order the script writes them; the variable is the one at variable_at.
  std::vector<VARIANT> arguments;
  size_t variable_at;
  HRESULT expected;
  UINT expected_arg_error;  // checked only when expected is DISP_E_TYPEMISMATCH
};

void PrintTo(const InvokeCase& c, std::ostream* out) {
  for (const wchar_t* p = c.member; *p; ++p) *out << static_cast<char>(*p);
}

class ByReferenceInvoke : public ::testing::TestWithParam<InvokeCase> {
 protected:
  void SetUp() override {
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    object_ = kz::make_as<IDispatch, kzrun::HostByRef>();
    ASSERT_TRUE(object_);
  }
  void TearDown() override {
    object_.reset();
    CoUninitialize();
  }
  kz::Ref<IDispatch> object_;
};

TEST_P(ByReferenceInvoke, ReportsTheArgumentAndLeavesTheVariable) {
  const InvokeCase& c = GetParam();
  DISPID id = 0;
  LPOLESTR names[] = {const_cast<LPOLESTR>(c.member)};
  ASSERT_HRESULT_SUCCEEDED(object_->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &id));
  ScriptVariable variable(c.arguments[c.variable_at]);
  std::vector<VARIANT> args(c.arguments.rbegin(), c.arguments.rend());  // last to first
  size_t slot = args.size() - 1 - c.variable_at;
  args[slot] = variable.reference;
  DISPPARAMS params{args.data(), nullptr, static_cast<UINT>(args.size()), 0};
  VARIANT result;
  VariantInit(&result);
  UINT argError = 12345;
  HRESULT hr = object_->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, c.flags, &params, &result, nullptr, &argError);
  VariantClear(&result);
  if (c.expected == S_OK) {
    EXPECT_HRESULT_SUCCEEDED(hr);
  } else {
    EXPECT_HRESULT_FAILED(hr);
  }
  if (c.expected == DISP_E_TYPEMISMATCH) {
    EXPECT_EQ(DISP_E_TYPEMISMATCH, hr);
    EXPECT_EQ(c.expected_arg_error, argError);
  }
  // A refused call leaves the script's variable as it was.
  if (FAILED(hr)) {
    EXPECT_EQ(VARCMP_EQ,
              VarCmp(&variable.value, const_cast<VARIANT*>(&c.arguments[c.variable_at]), LOCALE_USER_DEFAULT, 0));
  }
}

const InvokeCase kCases[] = {
    // Scale(factor, [in, out] value): the value is the first in rgvarg.
    {L"Scale", DISPATCH_METHOD, {long_value(2), text_value(L"many")}, 1, DISP_E_TYPEMISMATCH, 0},
    // Bump([in, out] value, by): the value is the last in rgvarg.
    {L"Bump", DISPATCH_METHOD, {text_value(L"x"), long_value(3)}, 0, DISP_E_TYPEMISMATCH, 1},
    {L"Bump", DISPATCH_METHOD, {text_value(L"41")}, 0, S_OK, 0},
};

INSTANTIATE_TEST_SUITE_P(Members, ByReferenceInvoke, ::testing::ValuesIn(kCases));

}  // namespace
}  // namespace kztest
