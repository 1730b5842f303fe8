/*
 * Gathers the text drawing, font and menu functions into one constant table for callers of
 * module_services().
 */
#include "module/module_services.h"

#include "controls/menu/menu.h"
#include "fonts/canvas_text.h"
#include "fonts/manager/font_description.h"

namespace kz {

namespace {

HRESULT create_menu(Module* module, REFIID iid, void** result) {
  return create_object<CMenu>(module, nullptr, iid, result);
}

// Filled by position: the order must match the members of ModuleServices.
const ModuleServices kServices = {draw_canvas_text,       draw_canvas_wrapped_text, make_default_font,
                                  apply_font_description, read_font_description,    create_menu};

}  // namespace

const ModuleServices& module_services() { return kServices; }

}  // namespace kz
