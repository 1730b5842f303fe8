/*
 * Reads a whole script file into memory and decodes it by its first bytes, falling back from
 * strict UTF-8 to the ANSI code page.
 */
#include "host/kzrun/script_file.h"

#include <windows.h>

#include "host/kzrun/code_page_text.h"
#include "host/kzrun/error_text.h"

namespace kzrun {

namespace {

bool read_bytes(const std::wstring& path, std::string* bytes) {
  HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  LARGE_INTEGER size{};
  // The limit of 256 MB also keeps the size within the DWORD that ReadFile takes.
  bool ok = GetFileSizeEx(file, &size) && size.QuadPart < 0x10000000;
  DWORD done = 0;
  if (ok) {
    bytes->resize(static_cast<size_t>(size.QuadPart));
    ok = ReadFile(file, bytes->data(), static_cast<DWORD>(bytes->size()), &done, nullptr) && done == bytes->size();
  }
  CloseHandle(file);
  return ok;
}

}  // namespace

std::wstring read_script_file(const std::wstring& path, std::wstring* text) {
  std::string bytes;
  DWORD attributes = GetFileAttributesW(path.c_str());
  // Opening a folder as a file would fail with a mere access error, so it is named here first.
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY))
    return L"cannot read the script " + path + L": it is a folder";
  if (!read_bytes(path, &bytes)) {
    HRESULT why = HRESULT_FROM_WIN32(GetLastError());
    return L"cannot read the script " + path + L": " + error_description(why);
  }
  if (bytes.size() >= 2 && bytes[0] == '\xFF' && bytes[1] == '\xFE') {
    // The division drops an odd last byte: five bytes after the mark give two characters.
    text->assign(reinterpret_cast<const wchar_t*>(bytes.data() + 2), (bytes.size() - 2) / sizeof(wchar_t));
    return {};
  }
  if (bytes.size() >= 3 && bytes.compare(0, 3, "\xEF\xBB\xBF") == 0) {
    return decode_text(CP_UTF8, 0, bytes.data() + 3, bytes.size() - 3, text)
               ? std::wstring()
               : L"the script " + path + L" is not valid UTF-8";
  }
  // The flag makes invalid bytes fail instead of being replaced; without it, ANSI text would never
  // reach the fallback below.
  if (decode_text(CP_UTF8, MB_ERR_INVALID_CHARS, bytes.data(), bytes.size(), text)) return {};
  decode_text(CP_ACP, 0, bytes.data(), bytes.size(), text);
  return {};
}

}  // namespace kzrun
