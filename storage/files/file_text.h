#pragma once
// Texts of the file classes: host strings to and from UTF-16, and 8-bit text through
// the system's ANSI code page.
#include <windows.h>

#include <string>

#include "kzcore.h"

namespace kz {

// A missing string is empty; 8-bit host strings are ANSI text.
std::wstring wide_of(HostString* text);
HRESULT host_string_of(HostRuntime* host, const std::wstring& text, HostString** result);

// False when memory runs out.
bool ansi_to_wide(const std::string& text, std::wstring& wide);
// False when a character has no exact form in the code page (nothing is put in
// its place) or memory runs out.
bool wide_to_ansi(const std::wstring& text, std::string& ansi);

// Identity for UTF-16 units, so text classes of both widths share their code.
inline bool to_wide(const std::string& units, std::wstring& text) { return ansi_to_wide(units, text); }
inline bool to_wide(const std::wstring& units, std::wstring& text) {
  text = units;
  return true;
}
inline bool from_wide(const std::wstring& text, std::string& units) { return wide_to_ansi(text, units); }
inline bool from_wide(const std::wstring& text, std::wstring& units) {
  units = text;
  return true;
}

}  // namespace kz
