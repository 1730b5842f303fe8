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

// "x.bmp" -> "x.diff.bmp": where the difference picture of first goes.
std::wstring difference_path_of(const std::wstring& first);

// Compares the two files. When they differ, the difference picture is written beside
// the first; when they do not, an old one there is removed. Empty, or why it could not.
std::wstring compare_picture_files(const std::wstring& first, const std::wstring& second, int tolerance,
                                   long* differing);

}  // namespace kzrun
