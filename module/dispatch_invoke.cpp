#include <string>
#include <vector>

#include "module/interface_description.h"
#include "module/object.h"

namespace kz {

namespace {

// Script engines pass every by-reference argument as a reference to a variant, which
// the type information refuses for a typed by-reference parameter. Each such argument
// travels as a temporary of the declared type and is written back after the call.
class ByReferenceArguments {
 public:
  ~ByReferenceArguments() {
    for (Temporary& t : temporaries_) VariantClear(&t.value);
  }

  HRESULT prepare(const MemberDescription* member, DISPPARAMS* params, UINT* argError) {
    if (!member || !params || params->cArgs == 0) return S_OK;
    const std::vector<ParameterDescription>& declared = member->parameters;
    UINT positional = params->cArgs - params->cNamedArgs;
    for (UINT p = 0; p < positional && p < declared.size(); ++p) {
      if (declared[p].flags & PARAMFLAG_FRETVAL) break;  // the result is not the caller's argument
      UINT slot = params->cArgs - 1 - p;
      HRESULT hr = adapt(declared[p], params, slot);
      if (FAILED(hr)) {
        if (argError) *argError = slot;
        return hr;
      }
    }
    return S_OK;
  }

  DISPPARAMS* params(DISPPARAMS* original) { return temporaries_.empty() ? original : &adapted_; }

  void write_back() {
    for (Temporary& t : temporaries_) {
      VariantClear(t.caller);
      t.value.vt = t.type;  // a decimal written in place covers the type field
      *t.caller = t.value;  // the caller's variant takes over what the temporary holds
      VariantInit(&t.value);
    }
  }

 private:
  struct Temporary {
    VARIANT* caller;
    VARTYPE type;
    VARIANT value;
  };

  HRESULT adapt(const ParameterDescription& declared, DISPPARAMS* params, UINT slot) {
    VARTYPE target = declared.pointed_type();
    // Arrays cannot be coerced from a variant; the type information decides about them.
    if (params->rgvarg[slot].vt != (VT_BYREF | VT_VARIANT) || target == VT_EMPTY || target == VT_VARIANT ||
        (target & VT_ARRAY)) {
      return S_OK;
    }
    // The caller's arguments stay as they are: the call gets a copy that points at the temporaries.
    if (args_.empty()) {
      args_.assign(params->rgvarg, params->rgvarg + params->cArgs);
      temporaries_.reserve(params->cArgs);
      adapted_ = *params;
      adapted_.rgvarg = args_.data();
    }
    VARIANT& arg = args_[slot];
    temporaries_.push_back(Temporary{arg.pvarVal, target, {}});
    Temporary& t = temporaries_.back();
    VariantInit(&t.value);
    if (declared.flags & PARAMFLAG_FIN) {
      HRESULT hr = VariantChangeType(&t.value, t.caller, 0, target);
      if (FAILED(hr)) return DISP_E_TYPEMISMATCH;
    } else {
      t.value.vt = target;  // an empty value of the declared type
    }
    arg.vt = VT_BYREF | target;
    // A decimal fills the whole variant; every other value starts at the union.
    arg.byref = target == VT_DECIMAL ? static_cast<void*>(&t.value) : static_cast<void*>(&t.value.lVal);
    return S_OK;
  }

  std::vector<VARIANT> args_;
  std::vector<Temporary> temporaries_;
  DISPPARAMS adapted_{};
};

constexpr UINT kNoArgument = ~0u;

const wchar_t* refusal_words(HRESULT hr) {
  switch (hr) {
    case DISP_E_TYPEMISMATCH: return L"Type mismatch";
    case DISP_E_OVERFLOW: return L"Overflow";
    default: return nullptr;
  }
}

// The type information refuses an argument without saying which (Wine's leaves the
// index unset): the first positional one that does not convert to its parameter's type.
UINT find_refused_argument(const MemberDescription& declared, const DISPPARAMS* params) {
  UINT positional = params->cArgs - params->cNamedArgs;
  for (UINT p = 0; p < positional && p < declared.parameters.size(); ++p) {
    VARTYPE target = declared.parameters[p].variant_type;
    if (target == VT_VARIANT || (target & (VT_BYREF | VT_ARRAY)) || target == VT_EMPTY) continue;
    UINT slot = params->cArgs - 1 - p;
    VARIANT converted;
    VariantInit(&converted);
    HRESULT hr = VariantChangeType(&converted, &params->rgvarg[slot], 0, target);
    VariantClear(&converted);
    if (FAILED(hr)) return slot;
  }
  return kNoArgument;
}

BSTR bstr_of(const std::wstring& text) { return SysAllocStringLen(text.data(), static_cast<UINT>(text.size())); }

// A script engine shows only the code of a refused argument ("Type mismatch"), naming
// neither the member nor the argument; as an exception, the refusal's source is the member
// and its description the argument: "IShell.CreateFrame: Type mismatch in argument 2 (Top)".
HRESULT describe_refusal(const MemberDescription* declared, HRESULT hr, const DISPPARAMS* params, UINT* refused,
                         EXCEPINFO* exception) {
  const wchar_t* words = refusal_words(hr);
  if (!words || !declared || !params) return hr;
  if (*refused == kNoArgument) *refused = find_refused_argument(*declared, params);
  if (!exception || *refused >= params->cArgs) return hr;
  // rgvarg lists the positional arguments last to first, after the named ones.
  DISPID parameter = *refused < params->cNamedArgs ? params->rgdispidNamedArgs[*refused]
                                                   : static_cast<DISPID>(params->cArgs - 1 - *refused);
  std::wstring description = std::wstring(words) + L" in argument " + std::to_wstring(parameter + 1);
  if (parameter >= 0 && static_cast<size_t>(parameter) < declared->parameters.size()) {
    description += L" (" + declared->parameters[parameter].name + L")";
  }
  *exception = EXCEPINFO{};
  exception->scode = hr;
  exception->bstrSource = bstr_of(declared->interface_name + L"." + declared->name);
  exception->bstrDescription = bstr_of(description);
  return DISP_E_EXCEPTION;
}

}  // namespace

HRESULT dispatch_invoke(ITypeInfo* info, const InterfaceDescription* description, void* self, DISPID member, WORD flags,
                        DISPPARAMS* params, VARIANT* result, EXCEPINFO* exception, UINT* argError) {
  // Null when the interface has no such member of that kind: ITypeInfo::Invoke reports it.
  const MemberDescription* declared = description ? description->find(member, flags) : nullptr;
  UINT refused = kNoArgument;
  ByReferenceArguments byReference;
  HRESULT hr = byReference.prepare(declared, params, &refused);
  if (SUCCEEDED(hr)) hr = info->Invoke(self, member, flags, byReference.params(params), result, exception, &refused);
  if (SUCCEEDED(hr)) {
    byReference.write_back();
    return hr;
  }
  HRESULT answer = describe_refusal(declared, hr, params, &refused, exception);
  if (argError && refused != kNoArgument) *argError = refused;
  return answer;
}

}  // namespace kz
