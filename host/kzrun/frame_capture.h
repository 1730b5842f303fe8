#pragma once
// The pixels of the shell's current frame (its system window's client area) written to a
// 24-bit BMP file, so that a run can be looked at and checked without a screen: at the
// end of a run (--capture) and whenever the script asks (Host.Capture).
#include <windows.h>
#include <string>

#include "host/kzrun/object_catalog.h"

namespace kzrun {

enum class PendingEvents {
  delivered,  // the shell's loop runs until nothing is pending: the run's end
  left,       // nothing runs inside the script's call: the frame as it is (the shell paints at once)
};

// Empty once written, otherwise why not (no shell, no current frame, a file that cannot be written).
std::wstring capture_current_frame(ObjectCatalog& catalog, const std::wstring& path, PendingEvents pending);
// The client area of window as it is, with no call into the module: a thread other than
// the script's may take it. Empty once written, otherwise why not.
std::wstring capture_window(HWND window, const std::wstring& path);

}  // namespace kzrun
