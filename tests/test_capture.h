#pragma once
// Pictures that kzrun --capture leaves: running a script with it and reading the picture back.
#include <string>
#include <vector>

#include "tests/test_process.h"

namespace kztest {

struct Picture {
  int width = 0, height = 0;
  std::vector<unsigned> pixels;  // 0x00RRGGBB, top row first
  unsigned pixel(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};

// A 24-bit bottom-up BMP file; false for anything else or a file cut short.
bool read_bmp(const std::wstring& path, Picture* picture);

// kzrun --capture picture script arguments..., script given relative to the source tree.
ProcessResult run_captured(const std::wstring& script, const std::wstring& picture,
                           const std::vector<std::wstring>& arguments = {});

}  // namespace kztest
