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

}  // namespace

HRESULT dispatch_invoke(ITypeInfo* info, const InterfaceDescription* description, void* self, DISPID member, WORD flags,
                        DISPPARAMS* params, VARIANT* result, EXCEPINFO* exception, UINT* argError) {
  // Null when the interface has no such member of that kind: ITypeInfo::Invoke reports it.
  const MemberDescription* declared = description ? description->find(member, flags) : nullptr;
  ByReferenceArguments byReference;
  HRESULT hr = byReference.prepare(declared, params, argError);
  if (FAILED(hr)) return hr;
  hr = info->Invoke(self, member, flags, byReference.params(params), result, exception, argError);
  if (SUCCEEDED(hr)) byReference.write_back();
  return hr;
}

}  // namespace kz
