#pragma once
// The text operations of a canvas: drawing through the foundry of its current
// font, and wrapped text through a wrapped string.
#include <windows.h>

#include "kzcore.h"

namespace kz {

class Module;

// x and y are device coordinates; a null text draws the empty string. The canvas has put
// its pen colour into the device context as the text colour; each foundry gives back
// whatever else of the device context's state it changes.
HRESULT draw_canvas_text(Module* module, IUnknown* canvas, long font, short x, short y, HostString* text, long offset,
                         long length);

HRESULT draw_canvas_wrapped_text(Module* module, IUnknown* canvas, long font, short x, short y, short w, short h,
                                 HorizontalJustificationConstants hJustification,
                                 VerticalJustificationConstants vJustification, HostString* text);

}  // namespace kz
