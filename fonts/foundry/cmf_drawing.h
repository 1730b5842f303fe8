#pragma once
// Draws CMF text onto a canvas's device context: straight into the bits of a 24 or
// 32 bit DIB section when the device context allows it (same pixels as the blit,
// far faster), else one blit of the pen colour through a monochrome mask of the
// text's glyphs, else (palette devices) pixel by pixel.
#include <windows.h>

#include "fonts/foundry/canvas_target.h"
#include "fonts/foundry/cmf_library.h"
#include "fonts/text_range.h"

namespace kz {

HRESULT draw_cmf_text(const LoadedCmf& font, const CanvasTarget& target, int x, int y, const TextRange& text);

}  // namespace kz
