#include "controls/input_box/dialog_edit_field.h"

#include "module/module.h"

namespace kz {

// GAP: the module's text edit (CTextEdit) is not built yet. Without it there is no field to
// type into, so the dialog is not shown and the call fails with the class's own refusal.
HRESULT DialogEditField::create(Module* module, IWindow* window, HostString* text) {
  HRESULT hr = module->create_object(CLSID_CTextEdit, IID_IUnknown, edit_.put_void());
  if (FAILED(hr)) return hr;
  edit_.reset();
  return E_NOTIMPL;
}

HRESULT DialogEditField::text(HostString** result) {
  if (!result) return E_POINTER;
  *result = nullptr;
  return edit_ ? E_NOTIMPL : E_FAIL;
}

void DialogEditField::destroy() { edit_.reset(); }

}  // namespace kz
