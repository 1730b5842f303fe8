#include "host/kzrun/script_site.h"

#include <cwctype>
#include <string>

#include "host/kzrun/console_output.h"

namespace kzrun {

namespace {

std::wstring text_of(BSTR text) { return text ? std::wstring(text, SysStringLen(text)) : std::wstring(); }

// The system's text for an error the engine gave no words for, with its code.
std::wstring system_message(HRESULT code) {
  WCHAR* text = nullptr;
  DWORD chars = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                               nullptr, static_cast<DWORD>(code), 0, reinterpret_cast<WCHAR*>(&text), 0, nullptr);
  std::wstring message(text ? text : L"", chars);
  LocalFree(text);
  while (!message.empty() && iswspace(message.back())) message.pop_back();
  return message.empty() ? L"error " + hresult_text(code) : message + L" (" + hresult_text(code) + L")";
}

// "path(line, column) source: description"; lines and columns count from 1.
std::wstring describe(const std::wstring& path, ULONG line, LONG column, EXCEPINFO& info) {
  if (info.pfnDeferredFillIn) info.pfnDeferredFillIn(&info);
  HRESULT code = info.scode ? info.scode : MAKE_HRESULT(SEVERITY_ERROR, FACILITY_CONTROL, info.wCode);
  std::wstring source = text_of(info.bstrSource);
  std::wstring description = text_of(info.bstrDescription);
  if (description.empty()) description = system_message(code);
  std::wstring text = path + L"(" + std::to_wstring(line + 1) + L", " + std::to_wstring(column + 1) + L") ";
  if (!source.empty()) text += source + L": ";
  return text + description;
}

HRESULT describe_item(IDispatch* object, DWORD mask, IUnknown** item, ITypeInfo** info) {
  if ((mask & SCRIPTINFO_IUNKNOWN) && item) {
    HRESULT hr = object->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(item));
    if (FAILED(hr)) return hr;
  }
  if ((mask & SCRIPTINFO_ITYPEINFO) && info) return object->GetTypeInfo(0, LOCALE_USER_DEFAULT, info);
  return S_OK;
}

}  // namespace

HRESULT ScriptSite::GetItemInfo(LPCOLESTR name, DWORD mask, IUnknown** item, ITypeInfo** info) {
  if (item) *item = nullptr;
  if (info) *info = nullptr;
  if (!name) return TYPE_E_ELEMENTNOTFOUND;
  for (const NamedItem& named : items_) {
    if (_wcsicmp(name, named.name) == 0) return describe_item(named.object.get(), mask, item, info);
  }
  return TYPE_E_ELEMENTNOTFOUND;
}

HRESULT ScriptSite::OnScriptError(IActiveScriptError* error) {
  if (!error || outcome_.quitting()) return S_OK;  // WScript.Quit stops the script through an error
  DWORD context = 0;
  ULONG line = 0;
  LONG column = 0;
  error->GetSourcePosition(&context, &line, &column);
  EXCEPINFO info{};
  error->GetExceptionInfo(&info);
  write_error_line(describe(command_.full_path(), line, column, info));
  SysFreeString(info.bstrSource);
  SysFreeString(info.bstrDescription);
  SysFreeString(info.bstrHelpFile);
  outcome_.fail();
  return S_OK;
}

HRESULT ScriptSite::GetWindow(HWND* window) {
  if (!window) return E_POINTER;
  *window = nullptr;
  return S_OK;
}

}  // namespace kzrun
