/*
 * Implements the reading methods once for both unit types and both interfaces. The BSTR overloads
 * call the HostString ones through string_result, and those run an operation on TextUnits, widen
 * the text and create the host string in text_result. The file handle's own position is the only
 * reading state, so calls continue where the last one stopped.
 */
#pragma once
// Reading text, for the 8-bit (ANSI) and the UTF-16 text classes alike.
#include <new>
#include <string>
#include <utility>

#include "module/automation.h"
#include "storage/files/file_object.h"
#include "storage/files/file_text.h"
#include "storage/files/text_units.h"

namespace kz {

template <class Unit, class Internal, class Automation>
class TextReading : public FileObject<Internal, Automation> {
 public:
  // The next character, or -1 at the end of the file.
  STDMETHODIMP Peek(LONG* result) override {
    // The pointer is tested before the -1 is stored through it.
    if (!result) return E_POINTER;
    *result = -1;
    Unit unit = Unit();
    // With no unit to give, the preset -1 stands and the call still returns S_OK.
    if (!units().peek(&unit)) return S_OK;
    std::wstring character;
    // The unit is converted alone, so the caller gets a Unicode value: under code page 1252 the
    // byte 0x80 gives 0x20AC. The conversion counts only if it yields exactly one UTF-16 unit.
    bool read = to_wide(std::basic_string<Unit>(1, unit), character) && character.size() == 1;
    *result = read ? static_cast<LONG>(character[0]) : static_cast<LONG>(unit);
    return S_OK;
  }
  STDMETHODIMP Read(LONG characters, HostString** result) override {
    // Has to come before the cast to size_t, which would turn -1 into a huge count.
    if (characters < 0) return E_INVALIDARG;
    return text_result(
        result, [&](std::basic_string<Unit>* text) { return units().read(static_cast<size_t>(characters), text); });
  }
  STDMETHODIMP ReadLine(HostString** result) override {
    return text_result(result, [&](std::basic_string<Unit>* text) { return units().read_line(text); });
  }
  STDMETHODIMP ReadToEnd(HostString** result) override {
    return text_result(result, [&](std::basic_string<Unit>* text) { return units().read_to_end(text); });
  }

  STDMETHODIMP Read(LONG characters, BSTR* result) override {
    return string_result(result, [&](HostString** text) { return Read(characters, text); });
  }
  STDMETHODIMP ReadLine(BSTR* result) override {
    return string_result(result, [&](HostString** text) { return ReadLine(text); });
  }
  STDMETHODIMP ReadToEnd(BSTR* result) override {
    return string_result(result, [&](HostString** text) { return ReadToEnd(text); });
  }

 protected:
  TextReading(Module* module, FileHandle file, std::wstring path, ByteOrder order)
      : FileObject<Internal, Automation>(module, std::move(file), std::move(path)), order_(order) {}

  // Cheap to build for each call: it holds a reference to the file and the order, and no buffered
  // text.
  TextUnits<Unit> units() const { return TextUnits<Unit>(this->file(), order_); }

 private:
  template <class Operation>
  HRESULT text_result(HostString** result, Operation operation) {
    if (!result) return E_POINTER;
    *result = nullptr;
    // A C++ exception must not cross the COM boundary, so running out of memory becomes a result
    // code.
    try {
      std::basic_string<Unit> text;
      if (!operation(&text)) return E_FAIL;
      std::wstring wide;
      if (!to_wide(text, wide)) return E_OUTOFMEMORY;
      return host_string_of(this->module()->host(), wide, result);
    } catch (const std::bad_alloc&) {
      return E_OUTOFMEMORY;
    }
  }

  ByteOrder order_;
};

}  // namespace kz
