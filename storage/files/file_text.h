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

std::wstring ansi_to_wide(const std::string& text);
std::string wide_to_ansi(const std::wstring& text);

// Identity for UTF-16 units, so text classes of both widths share their code.
inline std::wstring to_wide(const std::string& units) { return ansi_to_wide(units); }
inline std::wstring to_wide(const std::wstring& units) { return units; }
template <class Unit>
std::basic_string<Unit> from_wide(const std::wstring& text);
template <>
inline std::string from_wide<char>(const std::wstring& text) { return wide_to_ansi(text); }
template <>
inline std::wstring from_wide<wchar_t>(const std::wstring& text) { return text; }

}  // namespace kz
