/*
 * Copies text between host strings and StreamText, which holds 16-bit units for both widths and
 * records which width was meant. Allocation failures are caught and become E_OUTOFMEMORY, so no
 * bad_alloc from these copies reaches a COM caller.
 */
#include "storage/streams/host_text.h"

#include <new>
#include <string>

namespace kz {

HRESULT text_of_host_string(HostString* string, streams::StreamText& text) {
  text = {};
  if (!string) return S_OK;
  const void* chars = nullptr;
  BOOL wide = FALSE;
  HRESULT hr = string->GetChars(&chars, &wide);
  if (FAILED(hr)) return hr;
  const UINT length = string->Length();
  try {
    if (wide) {
      text.width = streams::TextWidth::Wide;
      text.units.assign(static_cast<const char16_t*>(chars), length);
    } else {
      // Going through unsigned char keeps high characters positive: 0xE9 becomes 0x00E9, where a
      // signed char would give 0xFFE9.
      const auto* narrow = static_cast<const unsigned char*>(chars);
      text.units.assign(narrow, narrow + length);
    }
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
  return S_OK;
}

HRESULT host_string_of_text(HostRuntime* host, const streams::StreamText& text, HostString** result) {
  *result = nullptr;
  const UINT length = static_cast<UINT>(text.units.size());
  if (text.width == streams::TextWidth::Wide)
    return host->CreateStringW(reinterpret_cast<const WCHAR*>(text.units.c_str()), length, result);
  try {
    // Narrowing drops the upper byte of each unit, which loses nothing for text that came from
    // 8-bit characters.
    std::string narrow(text.units.begin(), text.units.end());
    return host->CreateStringA(narrow.c_str(), result);
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
}

}  // namespace kz
