#pragma once
// What every automation wrapper does around its internal operation: BSTR in as
// HostString, HostString out as BSTR, 8-bit flags as automation Booleans.
#include <windows.h>
#include <oleauto.h>
#include <cstdint>

#include "kzcore.h"
#include "module/ref.h"

namespace kz {

class Module;

// A HostString made from a BSTR argument, released when the wrapper returns.
class HostText {
 public:
  HostText(Module* module, BSTR text);
  ~HostText();
  HostText(const HostText&) = delete;
  HostText& operator=(const HostText&) = delete;
  HRESULT status() const { return status_; }
  HostString* get() const { return string_.get(); }
  operator HostString*() const { return string_.get(); }

 private:
  Ref<HostString> string_;
  HRESULT status_;
};

// Runs an internal operation on the HostString made from a BSTR argument.
template <class Operation>
HRESULT with_text(Module* module, BSTR text, Operation operation) {
  HostText converted(module, text);
  return FAILED(converted.status()) ? converted.status() : operation(converted.get());
}

template <class Operation>
HRESULT with_texts(Module* module, BSTR first, BSTR second, Operation operation) {
  HostText a(module, first);
  HostText b(module, second);
  if (FAILED(a.status())) return a.status();
  return FAILED(b.status()) ? b.status() : operation(a.get(), b.get());
}

// Turns a HostString result into a BSTR and releases the string.
HRESULT to_bstr(HostString* text, BSTR* result);

// Runs an internal operation that yields a HostString and hands the text back as a BSTR.
template <class Operation>
HRESULT string_result(BSTR* result, Operation operation) {
  if (!result) return E_POINTER;
  *result = nullptr;
  Ref<HostString> text;
  HRESULT hr = operation(text.put());
  if (FAILED(hr)) return hr;
  HRESULT converted = to_bstr(text.detach(), result);
  return FAILED(converted) ? converted : hr;
}

// Writes a plain result through an out-pointer.
template <class T, class Value>
HRESULT value_out(T* result, Value value) {
  if (!result) return E_POINTER;
  *result = static_cast<T>(value);
  return S_OK;
}

inline HRESULT bool_out(VARIANT_BOOL* result, bool value) {
  return value_out(result, value ? VARIANT_TRUE : VARIANT_FALSE);
}

inline uint8_t to_flag(VARIANT_BOOL value) { return value ? 0xFF : 0; }
inline VARIANT_BOOL to_bool(uint8_t flag) { return static_cast<VARIANT_BOOL>(static_cast<int8_t>(flag)); }

}  // namespace kz
