#pragma once
// The shell still names the image by its former name; this goes when the shell
// includes graphics/image/image.h.
#include "graphics/image/image.h"

namespace kz {
using CImageCore = CImage;
}  // namespace kz
