// A frame with a multi-line text edit, run by kzrun with --capture, against the checked
// picture in reference/: ruled lines, a selection and the vertical scroll bar.
#include <windows.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/test_host.h"

namespace {

std::wstring dos_path(const std::string& unix_path) {
  std::wstring path = L"Z:";
  for (char c : unix_path) path += c == '/' ? L'\\' : static_cast<WCHAR>(c);
  return path;
}

struct Picture {
  int width = 0, height = 0;
  std::vector<unsigned> pixels;  // 0x00RRGGBB, top-down
};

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
  if (file.bfType != 0x4D42 || header.biBitCount != 24 || header.biHeight <= 0 || header.biWidth <= 0) return false;
  size_t stride = ((static_cast<size_t>(header.biWidth) * 3 + 3) / 4) * 4;
  if (file.bfOffBits + stride * static_cast<size_t>(header.biHeight) > size) return false;
  picture->width = header.biWidth;
  picture->height = header.biHeight;
  picture->pixels.resize(static_cast<size_t>(picture->width) * static_cast<size_t>(picture->height));
  for (int y = 0; y < picture->height; ++y) {
    const unsigned char* row = &data[file.bfOffBits + stride * static_cast<size_t>(picture->height - 1 - y)];
    for (int x = 0; x < picture->width; ++x) {
      const unsigned char* p = row + static_cast<size_t>(x) * 3;
      picture->pixels[static_cast<size_t>(y) * picture->width + x] = (p[2] << 16) | (p[1] << 8) | p[0];
    }
  }
  return true;
}

TEST(TextEditCapture, RenderedFrameMatchesTheReference) {
  const char* source = getenv("KZ_SOURCE_DIR");
  ASSERT_NE(source, nullptr);
  const std::string folder = std::string(source) + "/tests/controls/text_edit/";
  WCHAR temp[MAX_PATH];
  GetTempPathW(MAX_PATH, temp);
  std::wstring picture_path = std::wstring(temp) + L"kz_text_edit_capture.bmp";
  DeleteFileW(picture_path.c_str());
  std::wstring command = L"\"" + kztest::program_folder() + L"kzrun.exe\" --capture \"" + picture_path + L"\" \"" +
                         dos_path(folder + "scripts/text_edit_frame.vbs") + L"\"";
  STARTUPINFOW si{};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi{};
  ASSERT_TRUE(CreateProcessW(nullptr, &command[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi));
  DWORD waited = WaitForSingleObject(pi.hProcess, 60000);
  DWORD code = 1;
  GetExitCodeProcess(pi.hProcess, &code);
  if (waited != WAIT_OBJECT_0) TerminateProcess(pi.hProcess, 1);
  CloseHandle(pi.hProcess);
  CloseHandle(pi.hThread);
  ASSERT_EQ(waited, WAIT_OBJECT_0);
  ASSERT_EQ(code, 0u);

  Picture got, expected;
  ASSERT_TRUE(read_bmp(picture_path, &got));
  ASSERT_TRUE(read_bmp(dos_path(folder + "reference/text_edit_frame.bmp"), &expected));
  ASSERT_EQ(got.width, expected.width);
  ASSERT_EQ(got.height, expected.height);
  int differing = 0, first_x = -1, first_y = -1;
  for (int y = 0; y < got.height; ++y) {
    for (int x = 0; x < got.width; ++x) {
      size_t i = static_cast<size_t>(y) * got.width + x;
      if (got.pixels[i] == expected.pixels[i]) continue;
      if (differing++ == 0) first_x = x, first_y = y;
    }
  }
  EXPECT_EQ(differing, 0) << "first difference at (" << first_x << ", " << first_y << ")";
}

}  // namespace
