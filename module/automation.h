#pragma once
// What every automation wrapper does around its internal operation: BSTR in as
// HostString, HostString out as BSTR, 8-bit flags as automation Booleans.
#include <windows.h>
#include <oleauto.h>
#include <cstdint>

#include "kzcore.h"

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
  HostString* get() const { return string_; }
  operator HostString*() const { return string_; }

 private:
  HostString* string_ = nullptr;
  HRESULT status_;
};

// Turns a HostString result into a BSTR and releases the string.
HRESULT to_bstr(HostString* text, BSTR* result);

// Runs an internal operation that yields a HostString and hands the text back as a BSTR.
template <class Operation>
HRESULT string_result(BSTR* result, Operation operation) {
  if (!result) return E_POINTER;
  *result = nullptr;
  HostString* text = nullptr;
  HRESULT hr = operation(&text);
  if (FAILED(hr)) {
    if (text) text->Release();
    return hr;
  }
  HRESULT converted = to_bstr(text, result);
  return FAILED(converted) ? converted : hr;
}

inline uint8_t to_flag(VARIANT_BOOL value) { return value ? 0xFF : 0; }
inline VARIANT_BOOL to_bool(uint8_t flag) { return static_cast<VARIANT_BOOL>(static_cast<int8_t>(flag)); }

}  // namespace kz
