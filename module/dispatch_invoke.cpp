#include <vector>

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

  HRESULT prepare(ITypeInfo* info, DISPID member, WORD flags, DISPPARAMS* params, UINT* argError) {
    if (!params || params->cArgs == 0) return S_OK;
    MemberTypes types;
    if (FAILED(types.find(info, member, flags))) return S_OK;  // the type information reports it
    UINT positional = params->cArgs - params->cNamedArgs;
    args_.assign(params->rgvarg, params->rgvarg + params->cArgs);
    temporaries_.reserve(params->cArgs);
    for (UINT p = 0; p < positional && p < static_cast<UINT>(types.desc()->cParams); ++p) {
      if (types.param_flags(p) & PARAMFLAG_FRETVAL) break;  // the result is not the caller's argument
      UINT slot = params->cArgs - 1 - p;
      HRESULT hr = adapt(types, p, slot);
      if (FAILED(hr)) {
        if (argError) *argError = slot;
        return hr;
      }
    }
    adapted_ = *params;
    adapted_.rgvarg = args_.data();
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

  HRESULT adapt(const MemberTypes& types, UINT param, UINT slot) {
    VARIANT& arg = args_[slot];
    VARTYPE target = types.pointed_type(param);
    // Arrays cannot be coerced from a variant; the type information decides about them.
    if (arg.vt != (VT_BYREF | VT_VARIANT) || target == VT_EMPTY || target == VT_VARIANT || (target & VT_ARRAY)) {
      return S_OK;
    }
    temporaries_.push_back(Temporary{arg.pvarVal, target, {}});
    Temporary& t = temporaries_.back();
    VariantInit(&t.value);
    if (types.param_flags(param) & PARAMFLAG_FIN) {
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

}  // namespace

HRESULT dispatch_invoke(ITypeInfo* info, void* self, DISPID member, WORD flags, DISPPARAMS* params, VARIANT* result,
                        EXCEPINFO* exception, UINT* argError) {
  ByReferenceArguments byReference;
  HRESULT hr = byReference.prepare(info, member, flags, params, argError);
  if (FAILED(hr)) return hr;
  hr = info->Invoke(self, member, flags, byReference.params(params), result, exception, argError);
  if (SUCCEEDED(hr)) byReference.write_back();
  return hr;
}

}  // namespace kz
