#include "module/automation.h"

#include "module/module.h"

namespace kz {

HostText::HostText(Module* module, BSTR text) : status_(module->host()->CreateStringFromBSTR(text, string_.put())) {}

HostText::~HostText() = default;

HRESULT to_bstr(HostString* text, BSTR* result) {
  if (!result) return E_POINTER;
  *result = nullptr;
  if (!text) return S_OK;  // a missing text is the empty string
  const WCHAR* wide = nullptr;
  HRESULT hr = text->LockWide(&wide);
  if (SUCCEEDED(hr)) {
    *result = SysAllocStringLen(wide, text->Length());
    text->UnlockWide();
    if (!*result) hr = E_OUTOFMEMORY;
  }
  text->Release();
  return hr;
}

}  // namespace kz
