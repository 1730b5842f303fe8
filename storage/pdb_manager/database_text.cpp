#include "storage/pdb_manager/database_text.h"

#include <new>

#include "storage/pdb/pdb_constants.h"

namespace kz {

namespace {

bool narrow_bytes(const WCHAR* text, size_t length, std::string& result) {
  result.resize(length);
  for (size_t i = 0; i < length; ++i) {
    if (text[i] > 0xFF) return false;
    result[i] = static_cast<char>(text[i]);
  }
  return true;
}

bool narrow_code_page(const WCHAR* text, size_t length, std::string& result) {
  auto count = static_cast<int>(length);
  int size = WideCharToMultiByte(CP_ACP, 0, text, count, nullptr, 0, nullptr, nullptr);
  if (size <= 0) return false;
  result.resize(static_cast<size_t>(size));
  return WideCharToMultiByte(CP_ACP, 0, text, count, &result[0], size, nullptr, nullptr) == size;
}

bool widen_code_page(const std::string& text, std::wstring& result) {
  auto count = static_cast<int>(text.size());
  int size = MultiByteToWideChar(CP_ACP, 0, text.data(), count, nullptr, 0);
  if (size <= 0) return false;
  result.resize(static_cast<size_t>(size));
  return MultiByteToWideChar(CP_ACP, 0, text.data(), count, &result[0], size) == size;
}

}  // namespace

TextEncoding text_encoding_of_mode(uint32_t open_mode) {
  return (open_mode & pdb::KZ_PDB_OPEN_MODE_ASCII_STRINGS) ? TextEncoding::Bytes
                                                           : TextEncoding::AnsiCodePage;
}

bool narrow_text(const WCHAR* text, size_t length, TextEncoding encoding, std::string& result) {
  result.clear();
  if (length == 0) return true;
  if (length > INT32_MAX) return false;
  try {
    return encoding == TextEncoding::Bytes ? narrow_bytes(text, length, result)
                                           : narrow_code_page(text, length, result);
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
    if (encoding == TextEncoding::AnsiCodePage) return widen_code_page(text, result);
    for (char c : text) result.push_back(static_cast<WCHAR>(static_cast<uint8_t>(c)));
    return true;
  } catch (const std::bad_alloc&) {
    return false;
  }
}

BSTR bstr_of_text(const std::string& text, TextEncoding encoding) {
  std::wstring wide;
  if (!widen_text(text, encoding, wide)) return nullptr;
  return SysAllocStringLen(wide.data(), static_cast<UINT>(wide.size()));
}

}  // namespace kz
