/*
 * Converts between 8-bit database text and 16-bit text, either through the ANSI code page or byte
 * for byte. Failures, including exhausted memory, come back as false or null, and the result is
 * meaningful only on success.
 */
#include "storage/pdb_manager/database_text.h"

#include <new>

#include "module/code_page_text.h"
#include "storage/pdb/pdb_constants.h"

namespace kz {

namespace {

bool narrow_bytes(const WCHAR* text, size_t length, std::string& result) {
  result.resize(length);
  for (size_t i = 0; i < length; ++i) {
    // In byte mode U+00E9 becomes byte E9, while U+20AC has no single-byte value and fails the
    // whole text.
    if (text[i] > 0xFF) return false;
    result[i] = static_cast<char>(text[i]);
  }
  return true;
}

}  // namespace

TextEncoding text_encoding_of_mode(uint32_t open_mode) {
  return (open_mode & pdb::KZ_PDB_OPEN_MODE_ASCII_STRINGS) ? TextEncoding::Bytes : TextEncoding::AnsiCodePage;
}

bool narrow_text(const WCHAR* text, size_t length, TextEncoding encoding, std::string& result) {
  result.clear();
  // Returns before text is touched, which lets narrow_bstr pass a null pointer with length 0.
  if (length == 0) return true;
  if (length > INT32_MAX) return false;
  try {
    if (encoding == TextEncoding::Bytes) return narrow_bytes(text, length, result);
    return ansi_of_wide(text, length, result) == TextConversion::Done;
  } catch (const std::bad_alloc&) {
    return false;
  }
}

bool narrow_bstr(BSTR text, TextEncoding encoding, std::string& result) {
  return narrow_text(text, text ? SysStringLen(text) : 0, encoding, result);
}

bool widen_text(const std::string& text, TextEncoding encoding, std::wstring& result) {
  result.clear();
  if (text.empty()) return true;
  if (text.size() > INT32_MAX) return false;
  try {
    if (encoding == TextEncoding::AnsiCodePage) return wide_of_ansi(text, result) == TextConversion::Done;
    // The step through uint8_t prevents sign extension: byte E9 must become 00E9, not FFE9.
    for (char c : text) result.push_back(static_cast<WCHAR>(static_cast<uint8_t>(c)));
    return true;
  } catch (const std::bad_alloc&) {
    return false;
  }
}

BSTR bstr_of_text(const std::string& text, TextEncoding encoding) {
  std::wstring wide;
  if (!widen_text(text, encoding, wide)) return nullptr;
  // The explicit length keeps embedded null characters, and empty text still yields a non-null
  // BSTR.
  return SysAllocStringLen(wide.data(), static_cast<UINT>(wide.size()));
}

}  // namespace kz
