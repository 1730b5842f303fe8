#pragma once
// The 8-bit text of a database and the 16-bit text of automation. Databases
// keep text in the ANSI code page unless they were opened for plain bytes.
#include <windows.h>
#include <oleauto.h>
#include <cstdint>
#include <string>

namespace kz {

enum class TextEncoding : uint8_t {
  AnsiCodePage,
  Bytes,  // each character is one byte of the same value, no code page involved
};

TextEncoding text_encoding_of_mode(uint32_t open_mode);

// False when a character has no byte of its own (no look-alike, no default
// character is put in its place) or memory runs out.
bool narrow_text(const WCHAR* text, size_t length, TextEncoding encoding, std::string& result);
bool narrow_bstr(BSTR text, TextEncoding encoding, std::string& result);
bool widen_text(const std::string& text, TextEncoding encoding, std::wstring& result);
// A new BSTR, or null when memory runs out.
BSTR bstr_of_text(const std::string& text, TextEncoding encoding);

}  // namespace kz
