#include "storage/files/file_text.h"

namespace kz {

std::wstring wide_of(HostString* text) {
  if (!text) return {};
  const void* chars = nullptr;
  BOOL wide = FALSE;
  if (FAILED(text->GetChars(&chars, &wide)) || !chars) return {};
  UINT length = text->Length();
  if (wide) return std::wstring(static_cast<const WCHAR*>(chars), length);
  return ansi_to_wide(std::string(static_cast<const char*>(chars), length));
}

HRESULT host_string_of(HostRuntime* host, const std::wstring& text, HostString** result) {
  return host->CreateStringW(text.c_str(), static_cast<UINT>(text.size()), result);
}

std::wstring ansi_to_wide(const std::string& text) {
  if (text.empty()) return {};
  int count = static_cast<int>(text.size());
  int length = MultiByteToWideChar(CP_ACP, 0, text.data(), count, nullptr, 0);
  std::wstring wide(static_cast<size_t>(length), L'\0');
  MultiByteToWideChar(CP_ACP, 0, text.data(), count, wide.data(), length);
  return wide;
}

std::string wide_to_ansi(const std::wstring& text) {
  if (text.empty()) return {};
  int count = static_cast<int>(text.size());
  int length = WideCharToMultiByte(CP_ACP, 0, text.data(), count, nullptr, 0, nullptr, nullptr);
  std::string ansi(static_cast<size_t>(length), '\0');
  WideCharToMultiByte(CP_ACP, 0, text.data(), count, ansi.data(), length, nullptr, nullptr);
  return ansi;
}

}  // namespace kz
