/*
 * Moves text between host strings, UTF-16 and ANSI, carrying explicit lengths instead of relying
 * on a terminator.
 */
#include "storage/files/file_text.h"

#include "module/code_page_text.h"

namespace kz {

std::wstring wide_of(HostString* text) {
  if (!text) return {};
  const void* chars = nullptr;
  BOOL wide = FALSE;
  if (FAILED(text->GetChars(&chars, &wide)) || !chars) return {};
  // The one count serves as UTF-16 units for wide text and as bytes for 8-bit text.
  UINT length = text->Length();
  if (wide) return std::wstring(static_cast<const WCHAR*>(chars), length);
  std::wstring result;
  // Decoding can fail only when memory runs out; the text then counts as missing.
  if (!ansi_to_wide(std::string(static_cast<const char*>(chars), length), result)) return {};
  return result;
}

HRESULT host_string_of(HostRuntime* host, const std::wstring& text, HostString** result) {
  return host->CreateStringW(text.c_str(), static_cast<UINT>(text.size()), result);
}

bool ansi_to_wide(const std::string& text, std::wstring& wide) {
  return wide_of_ansi(text, wide) == TextConversion::Done;
}

bool wide_to_ansi(const std::wstring& text, std::string& ansi) {
  // Any outcome but Done becomes false, so a caller cannot tell an unmappable character from a
  // lack of memory.
  return ansi_of_wide(text, ansi) == TextConversion::Done;
}

}  // namespace kz
