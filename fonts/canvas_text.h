#pragma once
// The text operations of a canvas: drawing through the foundry of its current
// font inside one drawing operation, and wrapped text through a wrapped string.
#include <windows.h>

#include "graphics/canvas/drawing_scope.h"
#include "kzcore.h"

namespace kz {

class Module;

// x and y are device coordinates; a null text draws the empty string.
HRESULT draw_canvas_text(Module* module, IUnknown* canvas, HDC dc, const DrawingStyle& style, long font, short x,
                         short y, HostString* text, long offset, long length);

HRESULT draw_canvas_wrapped_text(Module* module, IUnknown* canvas, long font, short x, short y, short w, short h,
                                 HorizontalJustificationConstants hJustification,
                                 VerticalJustificationConstants vJustification, HostString* text);

}  // namespace kz
