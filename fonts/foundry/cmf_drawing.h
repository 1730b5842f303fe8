#pragma once
// Draws CMF text onto a canvas's device context: straight into the bits of a 24 or
// 32 bit DIB section when the device context allows it (same pixels as the blits,
// far faster), else one blit pair per glyph from the strip, else (palette devices,
// fonts without a strip) pixel by pixel.
#include <windows.h>

#include "fonts/foundry/canvas_target.h"
#include "fonts/foundry/cmf_library.h"
#include "fonts/text_range.h"

namespace kz {

enum class GlyphPath { Automatic, Blit };

HRESULT draw_cmf_text(const LoadedCmf& font, const CanvasTarget& target, int x, int y, const TextRange& text,
                      GlyphPath path = GlyphPath::Automatic);

}  // namespace kz
