#pragma once
// Two pictures compared pixel by pixel, with a picture of where they differ, so that a
// script or the runner can check a frame against a golden picture.
#include <string>

#include "host/kzrun/picture_file.h"

namespace kzrun {

struct PictureDifference {
  long differing = 0;  // pixels whose colours differ by more than the tolerance, or that only one picture has
  // As large as both together: the pixels that differ red, those that only one picture has
  // magenta, the others the first picture's, faded, so that the differences stand out.
  Picture picture;
};

// tolerance: the largest difference of a colour channel (0 to 255) that still counts as equal.
PictureDifference compare_pictures(const Picture& first, const Picture& second, int tolerance);

// A picture's name with another ending in place of its extension: ("x.bmp", ".diff.bmp")
// gives "x.diff.bmp".
std::wstring with_ending(const std::wstring& path, const wchar_t* ending);
// "x.bmp" -> "x.diff.bmp": where the difference picture of first goes.
inline std::wstring difference_path_of(const std::wstring& first) { return with_ending(first, L".diff.bmp"); }

// Compares the two files. When they differ, the difference picture is written beside
// the first; when they do not, an old one there is removed. Empty, or why it could not.
std::wstring compare_picture_files(const std::wstring& first, const std::wstring& second, int tolerance,
                                   long* differing);

}  // namespace kzrun
