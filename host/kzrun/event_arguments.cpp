#include "host/kzrun/event_arguments.h"

#include <cstring>

namespace kzrun {

namespace {

// Bytes of the value a typed reference points at; 0 for types not written back.
size_t referenced_size(VARTYPE vt) {
  switch (vt) {
    case VT_I1:
    case VT_UI1: return 1;
    case VT_I2:
    case VT_UI2:
    case VT_BOOL: return 2;
    case VT_I4:
    case VT_UI4:
    case VT_INT:
    case VT_UINT:
    case VT_R4:
    case VT_ERROR: return 4;
    case VT_I8:
    case VT_UI8:
    case VT_R8:
    case VT_CY:
    case VT_DATE: return 8;
    case VT_BSTR:
    case VT_DISPATCH:
    case VT_UNKNOWN: return sizeof(void*);
    default: return 0;
  }
}

bool needs_adapting(const VARIANT& arg) {
  return (arg.vt & VT_BYREF) && !(arg.vt & VT_ARRAY) && referenced_size(arg.vt & VT_TYPEMASK) != 0;
}

// Stores value (of the referenced type) through reference, releasing what it held.
void store_through(const VARIANT& reference, VARIANT& value) {
  VARTYPE vt = reference.vt & VT_TYPEMASK;
  size_t size = referenced_size(vt);
  VARIANT old;
  VariantInit(&old);
  old.vt = vt;
  std::memcpy(&old.lVal, reference.byref, size);
  VariantClear(&old);
  std::memcpy(reference.byref, &value.lVal, size);
  VariantInit(&value);  // the reference owns it now
}

}  // namespace

EventArguments::EventArguments(const DISPPARAMS* source)
    : source_(source),
      passed_(source->rgvarg, source->rgvarg + source->cArgs),
      values_(source->cArgs),
      adapted_(source->cArgs, false) {
  for (UINT i = 0; i < source->cArgs; ++i) {
    VariantInit(&values_[i]);
    if (!needs_adapting(passed_[i]) || FAILED(VariantCopyInd(&values_[i], &passed_[i]))) continue;
    passed_[i].vt = VT_BYREF | VT_VARIANT;
    passed_[i].pvarVal = &values_[i];
    adapted_[i] = true;
  }
  params_ = *source;
  params_.rgvarg = passed_.data();
}

EventArguments::~EventArguments() {
  for (VARIANT& v : values_) VariantClear(&v);
}

void EventArguments::write_back() {
  for (UINT i = 0; i < source_->cArgs; ++i) {
    if (!adapted_[i]) continue;
    const VARIANT& reference = source_->rgvarg[i];
    VARIANT converted;
    VariantInit(&converted);
    // A value the declared type cannot hold leaves the source's value as it was.
    if (SUCCEEDED(VariantChangeType(&converted, &values_[i], 0, reference.vt & VT_TYPEMASK))) {
      store_through(reference, converted);
    }
  }
}

}  // namespace kzrun
