#pragma once
// What the classes of the lower layers ask of the upper ones without naming them: text on
// a canvas (the fonts), the default and described fonts (the font manager), a frame's menu
// (the controls). The top of the module (kzcore/), which knows every class, gives them, as it
// gives the class table.
#include <windows.h>

#include "kzcore.h"

namespace kz {

class Module;

struct ModuleServices {
  // x and y are device coordinates; a null text draws the empty string.
  HRESULT (*draw_canvas_text)
  (Module* module, IUnknown* canvas, long font, short x, short y, HostString* text, long offset, long length);
  HRESULT (*draw_canvas_wrapped_text)
  (Module* module, IUnknown* canvas, long font, short x, short y, short w, short h,
   HorizontalJustificationConstants hJustification, VerticalJustificationConstants vJustification, HostString* text);
  HRESULT (*make_default_font)(Module* module, long* font);
  HRESULT (*apply_font_description)
  (IUnknown* fontManager, IUnknown* control, HostString** name, long* size, long* style, long* fontHandle);
  HRESULT (*read_font_description)
  (IUnknown* fontManager, IUnknown* control, HostString** name, long* size, long* style, long* fontHandle);
  // A new menu for a frame, queried for iid.
  HRESULT (*create_menu)(Module* module, REFIID iid, void** result);
};

const ModuleServices& module_services();

}  // namespace kz
