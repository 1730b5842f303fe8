#include "controls/input_box/dialog_edit_field.h"

#include "controls/text_edit/text_edit_internal.h"
#include "module/module.h"

namespace kz {

HRESULT DialogEditField::create(Module* module, IWindow* window, HostString* text) {
  Ref<ITextEditInternal> edit;
  HRESULT hr = module->create_object(CLSID_CTextEdit, __uuidof(ITextEditInternal), edit.put_void());
  if (SUCCEEDED(hr)) hr = edit->putref_window(window);
  if (SUCCEEDED(hr)) hr = edit->put_text(text ? text : module->empty_string());
  // The caret after the default text, so that typing goes on from it and Backspace takes it back.
  if (SUCCEEDED(hr) && text) hr = edit->put_SelStart(static_cast<long>(text->Length()));
  if (FAILED(hr)) {
    if (edit) edit->putref_window(nullptr);
    return hr;
  }
  edit_ = Ref<IUnknown>(edit.detach());
  return S_OK;
}

HRESULT DialogEditField::text(HostString** result) {
  if (!result) return E_POINTER;
  *result = nullptr;
  Ref<ITextEditInternal> edit;
  if (!edit_ || FAILED(edit_->QueryInterface(__uuidof(ITextEditInternal), edit.put_void()))) return E_FAIL;
  return edit->get_text(result);
}

// The box lets go of its window, so that the window's events no longer reach it.
void DialogEditField::destroy() {
  Ref<ITextEditInternal> edit;
  if (edit_ && SUCCEEDED(edit_->QueryInterface(__uuidof(ITextEditInternal), edit.put_void()))) {
    edit->putref_window(nullptr);
  }
  edit_.reset();
}

}  // namespace kz
