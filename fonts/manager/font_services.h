#pragma once
// Where the module's classes get their font manager.
#include <windows.h>

#include "fonts/manager/font_manager_internal.h"

namespace kz {

class Module;

// The module's font manager: the living one, or a new one. All of them share the
// process's loaded fonts and request cache, so handles agree between them.
HRESULT font_manager(Module* module, REFIID iid, void** result);
HRESULT font_manager(Module* module, IFontManagerInternal** result);

// Draws text in the font of handle on canvas through its foundry, as the font manager's
// foundry would, without making a font manager: when none is alive, making one (and its
// two foundries) for each text cost more than drawing the text.
HRESULT draw_text_in_font(long handle, IUnknown* canvas, short x, short y, HostString* text, long offset, long length);

}  // namespace kz
