// The module object without its classes or the upper layers' services, for tests of the
// module's own services.
#include "module/class_table.h"
#include "module/module_services.h"

namespace kz {

const ClassEntry* class_table(size_t* count) {
  *count = 0;
  return nullptr;
}

namespace {
HRESULT no_text(Module*, IUnknown*, long, short, short, HostString*, long, long) { return E_NOTIMPL; }
HRESULT no_wrapped_text(Module*, IUnknown*, long, short, short, short, short, HorizontalJustificationConstants,
                        VerticalJustificationConstants, HostString*) {
  return E_NOTIMPL;
}
HRESULT no_default_font(Module*, long* font) {
  *font = -1;
  return E_NOTIMPL;
}
HRESULT no_description(IUnknown*, IUnknown*, HostString**, long*, long*, long*) { return E_NOTIMPL; }
HRESULT no_menu(Module*, REFIID, void** result) {
  *result = nullptr;
  return E_NOTIMPL;
}
const ModuleServices kNone = {no_text, no_wrapped_text, no_default_font, no_description, no_description, no_menu};
}  // namespace

const ModuleServices& module_services() { return kNone; }

}  // namespace kz
