#pragma once
// Calls by member name through IDispatch alone, as a client without the module's
// headers does: names through GetIDsOfNames, arguments as VARIANTs.
#include <windows.h>
#include <oleauto.h>
#include <initializer_list>
#include <string>

namespace kztest {

class Variant {
 public:
  Variant() { VariantInit(&v_); }
  Variant(long value) : Variant() {
    v_.vt = VT_I4;
    v_.lVal = value;
  }
  Variant(bool value) : Variant() {
    v_.vt = VT_BOOL;
    v_.boolVal = value ? VARIANT_TRUE : VARIANT_FALSE;
  }
  Variant(const wchar_t* text) : Variant() {
    v_.vt = VT_BSTR;
    v_.bstrVal = SysAllocString(text);
  }
  Variant(const Variant& other) : Variant() { VariantCopy(&v_, const_cast<VARIANT*>(&other.v_)); }
  Variant& operator=(const Variant& other) {
    if (this != &other) VariantCopy(&v_, const_cast<VARIANT*>(&other.v_));
    return *this;
  }
  ~Variant() { VariantClear(&v_); }

  VARIANT* get() { return &v_; }
  const VARIANT& raw() const { return v_; }
  long as_long() const;
  std::wstring as_text() const;
  IDispatch* object() const { return v_.vt == VT_DISPATCH ? v_.pdispVal : nullptr; }  // no reference added

 private:
  VARIANT v_;
};

struct Call {
  HRESULT hr;
  Variant result;
};

// A method or property get (both flags, as script engines pass them).
Call invoke(IDispatch* object, const wchar_t* name, std::initializer_list<Variant> arguments = {});
// A property put: the value comes last.
HRESULT put(IDispatch* object, const wchar_t* name, std::initializer_list<Variant> arguments, const Variant& value);

}  // namespace kztest
