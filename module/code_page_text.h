#pragma once
// Text between UTF-16 and the system's ANSI code page, checked both ways. A
// character without a form of its own in the code page is never replaced by a
// look-alike ("best fit") or by the default character: the conversion refuses,
// unless the caller asks for the system's substitutes (Unmapped::Substitute).
#include <windows.h>

#include <cstddef>
#include <string>

namespace kz {

enum class TextConversion : unsigned char {
  Done,
  NoExactForm,  // a character has no byte sequence of its own in the code page
  Failed,       // memory ran out or the system refused
};

// What becomes of a character the code page has no form for.
enum class Unmapped : unsigned char {
  Refuse,      // the conversion answers NoExactForm
  Substitute,  // the system's look-alike or default character, as in the 8-bit text the
               // system itself makes for programs that read no other (the clipboard's)
};

TextConversion ansi_of_wide(const WCHAR* text, size_t length, std::string& result,
                            Unmapped unmapped = Unmapped::Refuse);
inline TextConversion ansi_of_wide(const std::wstring& text, std::string& result,
                                   Unmapped unmapped = Unmapped::Refuse) {
  return ansi_of_wide(text.data(), text.size(), result, unmapped);
}
// Every byte sequence reads as some text; only memory or the system can fail.
TextConversion wide_of_ansi(const char* text, size_t length, std::wstring& result);
inline TextConversion wide_of_ansi(const std::string& text, std::wstring& result) {
  return wide_of_ansi(text.data(), text.size(), result);
}

}  // namespace kz
