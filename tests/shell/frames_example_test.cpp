// The sample examples/frames.vbs run by kzrun with --capture: the picture it leaves
// shows the background, the three boxes and the focus border that its Tab key moved.
#include <windows.h>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "tests/test_host.h"

namespace {

std::wstring dos_path(const char* unix_path) {
  std::wstring path = L"Z:";
  for (const char* p = unix_path; *p; ++p) path += *p == '/' ? L'\\' : static_cast<WCHAR>(*p);
  return path;
}

struct Picture {
  int width = 0, height = 0;
  std::vector<unsigned char> data;
  size_t offset = 0;
  // 0x00RRGGBB of the pixel at (x, y), top-down.
  unsigned pixel(int x, int y) const {
    size_t stride = ((static_cast<size_t>(width) * 3 + 3) / 4) * 4;
    const unsigned char* p = &data[offset + stride * static_cast<size_t>(height - 1 - y) + static_cast<size_t>(x) * 3];
    return (p[2] << 16) | (p[1] << 8) | p[0];
  }
};

bool read_bmp(const std::wstring& path, Picture* picture) {
  HANDLE in = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  if (in == INVALID_HANDLE_VALUE) return false;
  DWORD size = GetFileSize(in, nullptr), got = 0;
  picture->data.resize(size);
  bool ok = ReadFile(in, picture->data.data(), size, &got, nullptr) && got == size;
  CloseHandle(in);
  if (!ok || size < sizeof(BITMAPFILEHEADER) + sizeof(BITMAPINFOHEADER)) return false;
  BITMAPFILEHEADER file;
  BITMAPINFOHEADER header;
  memcpy(&file, picture->data.data(), sizeof file);
  memcpy(&header, picture->data.data() + sizeof file, sizeof header);
  if (file.bfType != 0x4D42 || header.biBitCount != 24 || header.biHeight <= 0) return false;
  picture->width = header.biWidth;
  picture->height = header.biHeight;
  picture->offset = file.bfOffBits;
  size_t stride = ((static_cast<size_t>(header.biWidth) * 3 + 3) / 4) * 4;
  return picture->offset + stride * static_cast<size_t>(header.biHeight) <= size;
}

TEST(FramesExample, CapturedPictureShowsBoxesAndFocus) {
  const char* source = getenv("KZ_SOURCE_DIR");
  ASSERT_NE(source, nullptr);
  std::wstring script = dos_path((std::string(source) + "/examples/frames.vbs").c_str());
  WCHAR temp[MAX_PATH];
  GetTempPathW(MAX_PATH, temp);
  std::wstring picture_path = std::wstring(temp) + L"kz_frames_capture.bmp";
  DeleteFileW(picture_path.c_str());
  std::wstring command = L"\"" + kztest::program_folder() + L"kzrun.exe\" --capture \"" + picture_path + L"\" \"" +
                         script + L"\" 1";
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

  Picture picture;
  ASSERT_TRUE(read_bmp(picture_path, &picture));
  EXPECT_GT(picture.width, 280);
  EXPECT_GT(picture.height, 180);
  struct Row {
    int x, y;
    unsigned rgb;
    const char* what;
  } rows[] = {
      {5, 5, 0xF0ECE0, "background"},
      {60, 70, 0xC83C3C, "red box"},
      {150, 100, 0x3CA050, "green box"},
      {240, 130, 0x3C5AC8, "blue box"},
      {112, 100, 0x000000, "focus border of the green box"},
      {22, 70, 0xC83C3C, "red box without border"},
  };
  for (const Row& row : rows) EXPECT_EQ(picture.pixel(row.x, row.y), row.rgb) << row.what;
  DeleteFileW(picture_path.c_str());
}

}  // namespace
