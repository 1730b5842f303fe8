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

}  // namespace kz
