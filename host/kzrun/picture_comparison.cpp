/*
 * Lays two pictures over each other from the top left corner, counts the pixels that do not match
 * and paints each result into a third picture. The file variant reads both pictures, compares them
 * and keeps the difference picture on disk in step with the latest result.
 */
#include "host/kzrun/picture_comparison.h"

#include <windows.h>
#include <algorithm>
#include <cstdlib>

namespace kzrun {

namespace {

constexpr uint32_t kDiffering = 0xFF0000;
constexpr uint32_t kInOneOnly = 0xFF00FF;

// Tests the upper bounds alone, since the callers count from 0.
bool inside(const Picture& picture, int x, int y) { return x < picture.width && y < picture.height; }

bool channels_within(uint32_t a, uint32_t b, int tolerance) {
  for (int shift = 0; shift < 24; shift += 8) {
    if (std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF)) > tolerance) {
      return false;
    }
  }
  return true;
}

// Three quarters of the way to white.
uint32_t faded(uint32_t colour) {
  uint32_t result = 0;
  // A channel of 0 becomes 765 / 4 = 191 and 255 stays 255. No faded channel is below 191, so a
  // faded pixel cannot be mistaken for either marker, whose green is 0.
  for (int shift = 0; shift < 24; shift += 8) result |= ((((colour >> shift) & 0xFF) + 3 * 255) / 4) << shift;
  return result;
}

}  // namespace

PictureDifference compare_pictures(const Picture& first, const Picture& second, int tolerance) {
  PictureDifference result;
  Picture& picture = result.picture;
  picture.width = std::max(first.width, second.width);
  picture.height = std::max(first.height, second.height);
  picture.pixels.resize(static_cast<size_t>(picture.width) * static_cast<size_t>(picture.height));
  for (int y = 0; y < picture.height; ++y) {
    for (int x = 0; x < picture.width; ++x) {
      uint32_t& out = picture.pixels[static_cast<size_t>(y) * static_cast<size_t>(picture.width) + x];
      // Must come before any at(), which checks no bounds: in a picture 2 wide, at(2, 0) would
      // read the pixel (0, 1).
      if (!inside(first, x, y) || !inside(second, x, y)) {
        out = kInOneOnly;
      } else if (!channels_within(first.at(x, y), second.at(x, y), tolerance)) {
        out = kDiffering;
      } else {
        out = faded(first.at(x, y));
        continue;
      }
      // Reached for both markers; a pixel that matches has left through continue.
      ++result.differing;
    }
  }
  return result;
}

std::wstring with_ending(const std::wstring& path, const wchar_t* ending) {
  size_t dot = path.find_last_of(L'.');
  size_t slash = path.find_last_of(L"\\/");
  // A dot in a folder's name is no extension: in "C:\a.b\shot" the dot is at 4 and the last slash
  // at 6, so the ending is appended to the whole path.
  bool has_extension = dot != std::wstring::npos && (slash == std::wstring::npos || dot > slash);
  return (has_extension ? path.substr(0, dot) : path) + ending;
}

std::wstring compare_picture_files(const std::wstring& first, const std::wstring& second, int tolerance,
                                   long* differing) {
  Picture pictures[2];
  std::wstring why = read_picture(first, &pictures[0]);
  if (why.empty()) why = read_picture(second, &pictures[1]);
  // *differing is left as it was when a picture cannot be read, so callers must look at the text
  // first.
  if (!why.empty()) return why;
  PictureDifference difference = compare_pictures(pictures[0], pictures[1], tolerance);
  *differing = difference.differing;
  const std::wstring path = difference_path_of(first);
  if (difference.differing == 0) {
    DeleteFileW(path.c_str());  // a picture of an earlier difference would mislead
    return std::wstring();
  }
  return write_picture(path, difference.picture);
}

}  // namespace kzrun
