/*
 * Runs a script through kzrun with picture capture and turns a bitmap file into pixels. read_bmp
 * loads the whole file and checks its headers and size before it changes the caller's picture, so
 * a refused file leaves that picture as it was.
 */
#include "tests/test_capture.h"

#include <windows.h>
#include <cstring>

namespace kztest {

bool read_bmp(const std::wstring& path, Picture* picture) {
  HANDLE in = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  if (in == INVALID_HANDLE_VALUE) return false;
  DWORD size = GetFileSize(in, nullptr), got = 0;
  std::vector<unsigned char> data(size);
  bool ok = ReadFile(in, data.data(), size, &got, nullptr) && got == size;
  CloseHandle(in);
  if (!ok || size < sizeof(BITMAPFILEHEADER) + sizeof(BITMAPINFOHEADER)) return false;
  BITMAPFILEHEADER file;
  BITMAPINFOHEADER header;
  memcpy(&file, data.data(), sizeof file);
  memcpy(&header, data.data() + sizeof file, sizeof header);
  // A negative height marks a top-down bitmap, which the row arithmetic below does not handle, so
  // it is refused.
  if (file.bfType != 0x4D42 || header.biBitCount != 24 || header.biHeight <= 0 || header.biWidth <= 0) return false;
  // BMP rows are padded to a multiple of four bytes: 3 pixels take 9 bytes and occupy 12.
  size_t stride = ((static_cast<size_t>(header.biWidth) * 3 + 3) / 4) * 4;
  if (file.bfOffBits + stride * static_cast<size_t>(header.biHeight) > size) return false;
  picture->width = header.biWidth;
  picture->height = header.biHeight;
  picture->pixels.resize(static_cast<size_t>(picture->width) * static_cast<size_t>(picture->height));
  for (int y = 0; y < picture->height; ++y) {
    // The file stores the bottom row first, so y = 0 comes from the last stored row.
    const unsigned char* row = &data[file.bfOffBits + stride * static_cast<size_t>(picture->height - 1 - y)];
    for (int x = 0; x < picture->width; ++x) {
      const unsigned char* p = row + static_cast<size_t>(x) * 3;
      // The file holds blue, green, red in that order.
      picture->pixels[static_cast<size_t>(y) * picture->width + x] = (p[2] << 16) | (p[1] << 8) | p[0];
    }
  }
  return true;
}

ProcessResult run_captured(const std::wstring& script, const std::wstring& picture,
                           const std::vector<std::wstring>& arguments) {
  std::wstring command =
      quoted(program_folder() + L"kzrun.exe") + L" --capture " + quoted(picture) + L" " + quoted(source_path(script));
  for (const std::wstring& argument : arguments) command += L" " + quoted(argument);
  return run_process(command, ErrorStream::Apart, 60000);
}

}  // namespace kztest
