#include "module/automation.h"

#include "module/module.h"

namespace kz {

HostText::HostText(Module* module, BSTR text) : status_(module->host()->CreateStringFromBSTR(text, string_.put())) {}

HostText::~HostText() = default;

namespace {

// The characters of a string's 16-bit view. An 8-bit string counts bytes, and a character
// of a double-byte code page takes two of them but one in the view: the view ends at its
// terminator, never past it.
UINT wide_length(HostString* text, const WCHAR* view) {
  const void* chars = nullptr;
  BOOL wide = FALSE;
  UINT count = text->Length();
  if (SUCCEEDED(text->GetChars(&chars, &wide)) && wide) return count;
  UINT length = 0;
  while (length < count && view[length]) ++length;
  return length;
}

}  // namespace

HRESULT to_bstr(HostString* text, BSTR* result) {
  if (!result) return E_POINTER;
  *result = nullptr;
  if (!text) return S_OK;  // a missing text is the empty string
  const WCHAR* wide = nullptr;
  HRESULT hr = text->LockWide(&wide);
  if (SUCCEEDED(hr)) {
    *result = SysAllocStringLen(wide, wide_length(text, wide));
    text->UnlockWide();
    if (!*result) hr = E_OUTOFMEMORY;
  }
  text->Release();
  return hr;
}

}  // namespace kz
