#pragma once
// Pictures as kzrun reads and writes them: any BMP file the system reads, kept as
// 0x00RRGGBB pixels, top row first; written back as 24-bit BMP files.
#include <windows.h>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace kzrun {

struct Picture {
  int width = 0;
  int height = 0;
  std::vector<uint32_t> pixels;
  uint32_t at(int x, int y) const { return pixels[static_cast<size_t>(y) * static_cast<size_t>(width) + x]; }
};

// A width x height picture of what fill draws into a 32-bit bitmap of that size; false
// when the bitmap cannot be made or fill fails.
bool picture_from(int width, int height, const std::function<bool(HBITMAP)>& fill, Picture* picture);

// Each answers an empty text when it is done, otherwise why not.
std::wstring read_picture(const std::wstring& path, Picture* picture);
std::wstring write_picture(const std::wstring& path, const Picture& picture);

}  // namespace kzrun
