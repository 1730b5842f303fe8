#pragma once
// The shell still names the canvas by its former name; this goes when the shell
// includes graphics/canvas/canvas.h.
#include "graphics/canvas/canvas.h"

namespace kz {
using CCanvasCore = CCanvas;
}  // namespace kz
