/*
 * Converts in two passes: the first asks for the length, the second fills a string of that size.
 */
#include "host/kzrun/code_page_text.h"

namespace kzrun {

bool decode_text(UINT codePage, DWORD flags, const char* data, size_t size, std::wstring* text) {
  // The conversion call fails on a zero length, so empty input is settled here as a success.
  if (size == 0) {
    text->clear();
    return true;
  }
  int chars = MultiByteToWideChar(codePage, flags, data, static_cast<int>(size), nullptr, 0);
  if (chars <= 0) return false;
  text->resize(static_cast<size_t>(chars));
  return MultiByteToWideChar(codePage, flags, data, static_cast<int>(size), text->data(), chars) == chars;
}

std::string encode_ansi(const wchar_t* text, size_t size) {
  if (size == 0) return std::string();
  int bytes = WideCharToMultiByte(CP_ACP, 0, text, static_cast<int>(size), nullptr, 0, nullptr, nullptr);
  // A failed measurement yields an empty string; otherwise bytes has no terminator in it, since
  // the length was passed explicitly.
  std::string encoded(static_cast<size_t>(bytes > 0 ? bytes : 0), '\0');
  if (bytes > 0) WideCharToMultiByte(CP_ACP, 0, text, static_cast<int>(size), encoded.data(), bytes, nullptr, nullptr);
  return encoded;
}

}  // namespace kzrun
