#include "host/kzrun/script_site.h"

#include <string>

#include "host/kzrun/console_output.h"
#include "host/kzrun/error_text.h"

namespace kzrun {

namespace {

std::wstring text_of(BSTR text) { return text ? std::wstring(text, SysStringLen(text)) : std::wstring(); }

bool is_missing_member(HRESULT code) {
  return code == DISP_E_MEMBERNOTFOUND || code == DISP_E_UNKNOWNNAME ||
         code == MAKE_HRESULT(SEVERITY_ERROR, FACILITY_CONTROL, 438);
}

bool is_unbuilt_member(HRESULT code) {
  return code == E_NOTIMPL || code == MAKE_HRESULT(SEVERITY_ERROR, FACILITY_CONTROL, 445);
}

bool has_member(IDispatch* object, const std::wstring& member) {
  DISPID id = DISPID_UNKNOWN;
  LPOLESTR names[] = {const_cast<LPOLESTR>(member.c_str())};
  return SUCCEEDED(object->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &id));
}

// The interface an object describes itself with ("IShell"), or empty.
std::wstring interface_name(IDispatch* object) {
  kz::Ref<ITypeInfo> info;
  if (FAILED(object->GetTypeInfo(0, LOCALE_USER_DEFAULT, info.put())) || !info) return std::wstring();
  BSTR name = nullptr;
  if (FAILED(info->GetDocumentation(MEMBERID_NIL, &name, nullptr, nullptr, nullptr))) return std::wstring();
  std::wstring result = text_of(name);
  SysFreeString(name);
  return result;
}

std::wstring qualified(IDispatch* object, const std::wstring& member) {
  std::wstring owner = interface_name(object);
  return owner.empty() ? member : owner + L"." + member;
}

HRESULT describe_item(IDispatch* object, DWORD mask, IUnknown** item, ITypeInfo** info) {
  if ((mask & SCRIPTINFO_IUNKNOWN) && item) {
    HRESULT hr = object->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(item));
    if (FAILED(hr)) return hr;
  }
  if ((mask & SCRIPTINFO_ITYPEINFO) && info) {
    UINT count = 0;
    if (FAILED(object->GetTypeInfoCount(&count)) || count == 0) return S_OK;
    return object->GetTypeInfo(0, LOCALE_USER_DEFAULT, info);
  }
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

bool ScriptSite::constant_named(const std::wstring& name) const {
  for (const NamedItem& named : items_) {
    if (!(named.flags & SCRIPTITEM_GLOBALMEMBERS)) continue;
    DISPID id = DISPID_UNKNOWN;
    LPOLESTR names[] = {const_cast<LPOLESTR>(name.c_str())};
    if (SUCCEEDED(named.object->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &id))) return true;
  }
  return false;
}

kz::Ref<IDispatch> ScriptSite::object_named(const std::wstring& name) const {
  for (const NamedItem& named : items_) {
    if (_wcsicmp(name.c_str(), named.name) == 0) return named.object;
  }
  // Only a variable the script fills with Set: reading a Function's name would run it.
  if (!global_ || !text_.sets_variable(name)) return kz::Ref<IDispatch>();
  DISPID id = DISPID_UNKNOWN;
  LPOLESTR names[] = {const_cast<LPOLESTR>(name.c_str())};
  if (FAILED(global_->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &id))) return kz::Ref<IDispatch>();
  DISPPARAMS none{};
  VARIANT value;
  VariantInit(&value);
  if (FAILED(
          global_->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_PROPERTYGET, &none, &value, nullptr, nullptr))) {
    return kz::Ref<IDispatch>();
  }
  if (value.vt == VT_DISPATCH) return kz::Ref<IDispatch>(value.pdispVal);  // takes the value's reference
  VariantClear(&value);
  return kz::Ref<IDispatch>();
}

std::wstring ScriptSite::describe(HRESULT code, bool compiling, std::wstring description, unsigned line,
                                  bool past_end) const {
  if (description.empty() && compiling && code == E_FAIL) {
    // The engine names no compilation error; the two it finds most often show in the text.
    if (past_end) {
      return L"Expected 'End': a block (If, For, Do, While, Select, With, Sub, Function, Class) is not closed";
    }
    if (ScriptText::opens_string(text_.line(line))) return L"Unterminated string constant";
  }
  if (description.empty()) description = engine_error_description(code, compiling, text_.explicit_names());
  if (code == E_FAIL && !compiling && text_.explicit_names()) {
    // The engine does not say which name; the statement's only name that nothing declares is it.
    std::vector<std::wstring> known;
    for (const NamedItem& named : items_) known.push_back(named.name);
    std::vector<std::wstring> names = text_.undeclared_names(text_.line(line), known);
    if (names.size() == 1 && !constant_named(names[0])) return description + L": " + names[0];
    return description;
  }
  if (compiling || !(is_missing_member(code) || is_unbuilt_member(code))) return description;
  std::vector<std::wstring> known;
  bool uncertain = false;  // a call the runner cannot see (further down a chain) may be the one
  for (const MemberUse& use : ScriptText::member_uses(text_.line(line))) {
    uncertain = uncertain || use.continues;
    kz::Ref<IDispatch> object = object_named(use.object);
    if (!object) continue;
    bool found = has_member(object.get(), use.member);
    if (!found && is_missing_member(code)) return description + L": " + qualified(object.get(), use.member);
    if (found) known.push_back(qualified(object.get(), use.member));
  }
  // A member that is there and refuses as not implemented is one this build lacks;
  // named only when the statement uses just one.
  if (is_unbuilt_member(code)) {
    return known.size() == 1 && !uncertain ? known[0] + L" is not available in this build"
                                           : L"A member used here is not available in this build";
  }
  return description;
}

HRESULT ScriptSite::OnScriptError(IActiveScriptError* error) {
  // WScript.Quit stops the script through an error; after a first error, the failures
  // that follow from stopping the script are not news.
  if (!error || outcome_.stopped()) return S_OK;
  DWORD context = 0;
  ULONG line = 0;
  LONG column = 0;
  error->GetSourcePosition(&context, &line, &column);
  // An error found past the last line (an If never closed) is shown at the script's own
  // end, not on the statement the runner appends.
  bool past_end = line >= text_.line_count();
  if (past_end) {
    line = text_.line_count() - 1;
    column = 0;
  }
  EXCEPINFO info{};
  error->GetExceptionInfo(&info);
  if (info.pfnDeferredFillIn) info.pfnDeferredFillIn(&info);
  HRESULT code = info.scode ? info.scode : MAKE_HRESULT(SEVERITY_ERROR, FACILITY_CONTROL, info.wCode);
  std::wstring source = text_of(info.bstrSource);
  // The engine names the source of a compilation error and leaves its code unspecified.
  bool compiling = code == E_FAIL && !source.empty();
  std::wstring description = describe(code, compiling, text_of(info.bstrDescription), line, past_end);
  SysFreeString(info.bstrSource);
  SysFreeString(info.bstrDescription);
  SysFreeString(info.bstrHelpFile);
  if (source.empty()) source = L"runtime error";
  write_error_line(command_.full_path() + L"(" + std::to_wstring(line + 1) + L", " + std::to_wstring(column + 1) +
                   L") " + source + L": " + description);
  outcome_.fail();
  return S_OK;
}

HRESULT ScriptSite::GetWindow(HWND* window) {
  if (!window) return E_POINTER;
  *window = nullptr;
  return S_OK;
}

}  // namespace kzrun
