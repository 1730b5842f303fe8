#pragma once
// Where the module's classes get their font manager, and the module's default font.
#include <windows.h>

#include "fonts/manager/font_manager_internal.h"

namespace kz {

class Module;

// The module's font manager: the living one, or a new one. All of them share the
// process's loaded fonts and request cache, so handles agree between them.
HRESULT font_manager(Module* module, REFIID iid, void** result);
HRESULT font_manager(Module* module, IFontManagerInternal** result);

// "Tahoma", any family and pitch, not bold, not italic, 11 pixels, characters 32 to
// 127; a font of any size is set to 11.
HRESULT make_default_font(Module* module, long* font);

// The bodies of the module's font-description services.
HRESULT apply_font_description(IUnknown* fontManager, IUnknown* control, HostString** name, long* size, long* style,
                               long* fontHandle);
HRESULT read_font_description(IUnknown* fontManager, IUnknown* control, HostString** name, long* size, long* style,
                              long* fontHandle);

}  // namespace kz
