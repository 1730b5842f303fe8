#pragma once
// What a foundry needs of a canvas to draw on it: its device context, its clip
// rectangle in device coordinates, its pen colour and what it keeps about its device.
#include <windows.h>
#include <unknwn.h>

#include "graphics/canvas/device_facts.h"

namespace kz {

struct CanvasTarget {
  HDC dc = nullptr;
  RECT clip = {};  // right and bottom excluded
  COLORREF pen = 0;
  DeviceFacts* facts = nullptr;  // the canvas's, valid while it lives
};

// E_FAIL when canvas is not a canvas of this module.
HRESULT canvas_target(IUnknown* canvas, CanvasTarget* target);

}  // namespace kz
