#pragma once
// kzrun --capture FILE.bmp: when the script ends, the pixels of the shell's current
// frame (its desktop window's client area) are written to a 24-bit BMP file, so that
// a run can be looked at without a screen.
#include <string>

#include "host/kzrun/object_catalog.h"

namespace kzrun {

// Runs the shell's pending events first, so that waiting paints are done. Reports a
// failure (no shell, no current frame, a file that cannot be written) on the console.
bool capture_current_frame(ObjectCatalog& catalog, const std::wstring& path);

}  // namespace kzrun
