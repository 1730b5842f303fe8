#pragma once
// What a foundry needs of a canvas to draw on it: its device context, its clip
// rectangle in device coordinates and its pen colour.
#include <windows.h>
#include <unknwn.h>

namespace kz {

struct CanvasTarget {
  HDC dc = nullptr;
  RECT clip = {};  // right and bottom excluded
  COLORREF pen = 0;
};

// E_FAIL when canvas is not a canvas of this module.
HRESULT canvas_target(IUnknown* canvas, CanvasTarget* target);

}  // namespace kz
