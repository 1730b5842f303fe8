/*
 * Turns a member name and C++ values into one IDispatch call and hands back its HRESULT, with an
 * owning Variant for a result. Both public calls end in dispatch, which resolves the name,
 * reverses the arguments and calls the member. They differ in the flags and in put appending its
 * value as the last argument.
 */
#include "tests/host/class_server/late_bound.h"

#include <objbase.h>
#include <vector>

namespace kztest {

// Converts a temporary copy, so the stored value keeps its type. A failed conversion gives 0,
// which looks the same as a real 0.
long Variant::as_long() const {
  VARIANT converted;
  VariantInit(&converted);
  long value = 0;
  if (SUCCEEDED(VariantChangeType(&converted, const_cast<VARIANT*>(&v_), 0, VT_I4))) value = converted.lVal;
  VariantClear(&converted);
  return value;
}

std::wstring Variant::as_text() const {
  VARIANT converted;
  VariantInit(&converted);
  std::wstring text;
  if (SUCCEEDED(VariantChangeType(&converted, const_cast<VARIANT*>(&v_), 0, VT_BSTR)))
    text.assign(converted.bstrVal, SysStringLen(converted.bstrVal));
  VariantClear(&converted);
  return text;
}

namespace {

HRESULT dispatch(IDispatch* object, const wchar_t* name, WORD flags, std::vector<Variant>& arguments, VARIANT* result) {
  if (!object) return E_POINTER;
  DISPID member = DISPID_UNKNOWN;
  LPOLESTR names[] = {const_cast<LPOLESTR>(name)};
  HRESULT hr = object->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &member);
  if (FAILED(hr)) return hr;
  std::vector<VARIANT> reversed;  // IDispatch takes the last argument first
  // These are shallow copies that own nothing, so they are not cleared here and the argument list
  // must outlive the call.
  for (auto it = arguments.rbegin(); it != arguments.rend(); ++it) reversed.push_back(*it->get());
  // A property put must name its new value with this id. Reversing puts that value first, where
  // the single name applies: {5, 6} with value v is passed as v, 6, 5.
  DISPID named = DISPID_PROPERTYPUT;
  DISPPARAMS parameters{reversed.data(), nullptr, static_cast<UINT>(reversed.size()), 0};
  if (flags == DISPATCH_PROPERTYPUT) {
    parameters.rgdispidNamedArgs = &named;
    parameters.cNamedArgs = 1;
  }
  EXCEPINFO exception{};
  hr = object->Invoke(member, IID_NULL, LOCALE_USER_DEFAULT, flags, &parameters, result, &exception, nullptr);
  SysFreeString(exception.bstrSource);
  SysFreeString(exception.bstrDescription);
  SysFreeString(exception.bstrHelpFile);
  return hr;
}

}  // namespace

Call invoke(IDispatch* object, const wchar_t* name, std::initializer_list<Variant> arguments) {
  std::vector<Variant> list(arguments);
  Call call;
  call.hr = dispatch(object, name, DISPATCH_METHOD | DISPATCH_PROPERTYGET, list, call.result.get());
  return call;
}

HRESULT put(IDispatch* object, const wchar_t* name, std::initializer_list<Variant> arguments, const Variant& value) {
  std::vector<Variant> list(arguments);
  list.push_back(value);
  return dispatch(object, name, DISPATCH_PROPERTYPUT, list, nullptr);
}

}  // namespace kztest
