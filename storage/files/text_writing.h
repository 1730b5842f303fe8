#pragma once
// Writing text, for the 8-bit (ANSI) and the UTF-16 text classes alike.
#include <new>
#include <string>
#include <utility>

#include "storage/files/text_reading.h"

namespace kz {

template <class Unit, class Internal, class Automation>
class TextWriting : public TextReading<Unit, Internal, Automation> {
 public:
  STDMETHODIMP Write(HostString* textString) override { return write_text(textString, L""); }
  // Lines end with CR LF, which every reader of this module splits at.
  STDMETHODIMP WriteLine(HostString* textString) override { return write_text(textString, L"\r\n"); }

  STDMETHODIMP Write(BSTR textString) override {
    HostText text(this->module(), textString);
    return FAILED(text.status()) ? text.status() : Write(text.get());
  }
  STDMETHODIMP WriteLine(BSTR textString) override {
    HostText text(this->module(), textString);
    return FAILED(text.status()) ? text.status() : WriteLine(text.get());
  }

 protected:
  using TextReading<Unit, Internal, Automation>::TextReading;

 private:
  // Text that the file's encoding cannot hold exactly is refused, and nothing is written.
  HRESULT write_text(HostString* text, const WCHAR* ending) {
    try {
      std::basic_string<Unit> units;
      if (!from_wide(wide_of(text) + ending, units)) return E_INVALIDARG;
      return this->units().write(units) ? S_OK : E_FAIL;
    } catch (const std::bad_alloc&) {
      return E_OUTOFMEMORY;
    }
  }
};

}  // namespace kz
