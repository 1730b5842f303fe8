#include "host/kzrun/console_output.h"

#include <windows.h>
#include <cstdio>

namespace kzrun {

namespace {

// A console gets wide text; a pipe or a file gets UTF-8 with plain line ends,
// which is what a test or a Unix terminal behind Wine reads.
void write_line(DWORD stream, const std::wstring& text) {
  HANDLE handle = GetStdHandle(stream);
  if (!handle || handle == INVALID_HANDLE_VALUE) return;
  DWORD mode = 0;
  DWORD done = 0;
  if (GetConsoleMode(handle, &mode)) {
    std::wstring line = text + L"\r\n";
    WriteConsoleW(handle, line.data(), static_cast<DWORD>(line.size()), &done, nullptr);
    return;
  }
  int bytes = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
  std::string line(static_cast<size_t>(bytes), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), line.data(), bytes, nullptr, nullptr);
  line += '\n';
  WriteFile(handle, line.data(), static_cast<DWORD>(line.size()), &done, nullptr);
}

}  // namespace

void write_output_line(const std::wstring& text) { write_line(STD_OUTPUT_HANDLE, text); }
void write_error_line(const std::wstring& text) { write_line(STD_ERROR_HANDLE, text); }

std::wstring hresult_text(long hr) {
  wchar_t text[16];
  swprintf(text, 16, L"0x%08lX", static_cast<unsigned long>(hr));
  return text;
}

}  // namespace kzrun
