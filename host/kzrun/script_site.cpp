#include "host/kzrun/script_site.h"

#include <string>

#include "host/kzrun/console_output.h"
#include "host/kzrun/error_text.h"
#include "host/kzrun/script_engine.h"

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

bool ScriptSite::read_name(const std::wstring& name, VARIANT* value) const {
  VariantInit(value);
  for (const NamedItem& named : items_) {
    if (_wcsicmp(name.c_str(), named.name) != 0) continue;
    value->vt = VT_DISPATCH;
    value->pdispVal = named.object.get();
    value->pdispVal->AddRef();
    return true;
  }
  // Never a procedure: reading a Function's name would run it.
  if (!global_ || text_.names_procedure(name)) return false;
  DISPID id = DISPID_UNKNOWN;
  LPOLESTR names[] = {const_cast<LPOLESTR>(name.c_str())};
  if (FAILED(global_->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &id))) return false;
  DISPPARAMS none{};
  return SUCCEEDED(
      global_->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_PROPERTYGET, &none, value, nullptr, nullptr));
}

kz::Ref<IDispatch> ScriptSite::object_named(const std::wstring& name) const {
  VARIANT value;
  if (!read_name(name, &value)) return kz::Ref<IDispatch>();
  if (value.vt == VT_DISPATCH) return kz::Ref<IDispatch>(value.pdispVal);  // takes the value's reference
  VariantClear(&value);
  return kz::Ref<IDispatch>();
}

std::wstring ScriptSite::no_object_named(unsigned line) const {
  for (const MemberUse& use : ScriptText::member_uses(text_.line(line))) {
    VARIANT value;
    if (!read_name(use.object, &value)) continue;
    bool object = (value.vt == VT_DISPATCH || value.vt == VT_UNKNOWN) && value.punkVal;
    VariantClear(&value);
    if (!object) return use.object;
  }
  return std::wstring();
}

std::wstring ScriptSite::undeclared_name(unsigned line) const {
  if (!text_.explicit_names()) return std::wstring();
  std::vector<std::wstring> known;
  for (const NamedItem& named : items_) known.push_back(named.name);
  std::vector<std::wstring> names = text_.undeclared_names(text_.line(line), known);
  return names.size() == 1 && !constant_named(names[0]) ? names[0] : std::wstring();
}

std::wstring ScriptSite::engine_lacking(unsigned line) const {
  std::vector<std::wstring> lacking;
  for (const std::wstring& function : text_.language_calls(text_.line(line))) {
    if (engine_lacks(function)) lacking.push_back(function);
  }
  if (lacking.empty()) return std::wstring();
  std::wstring names = lacking[0];
  for (size_t i = 1; i < lacking.size(); ++i) names += (i + 1 == lacking.size() ? L" and " : L", ") + lacking[i];
  return names + (lacking.size() == 1 ? L" is a function of the language that this script engine lacks"
                                      : L" are functions of the language that this script engine lacks");
}

std::wstring ScriptSite::describe_member(HRESULT code, const std::wstring& description, unsigned line) const {
  std::vector<std::wstring> known;
  bool uncertain = false;  // a call the runner cannot see (further down a chain) may be the one
  std::vector<MemberUse> uses = ScriptText::member_uses(text_.line(line));
  for (const MemberUse& use : uses) {
    uncertain = uncertain || use.continues;
    kz::Ref<IDispatch> object = object_named(use.object);
    if (!object) continue;
    bool found = has_member(object.get(), use.member);
    if (!found && is_missing_member(code)) return description + L": " + qualified(object.get(), use.member);
    if (found) known.push_back(qualified(object.get(), use.member));
  }
  // A member that is there and refuses as not implemented is one this build lacks;
  // named only when the statement uses just one. A function of the language that the
  // engine lacks, or refuses for its arguments, is the engine's own gap.
  if (is_unbuilt_member(code)) {
    std::wstring lacking = engine_lacking(line);
    if (!lacking.empty()) return description + L": " + lacking;
    if (uses.empty()) {
      std::vector<std::wstring> calls = text_.language_calls(text_.line(line));
      return calls.size() == 1 ? description + L": the script engine refuses " + calls[0] + L" with these arguments"
                               : description;
    }
    return known.size() == 1 && !uncertain ? known[0] + L" is not available in this build"
                                           : L"A member used here is not available in this build";
  }
  // Every member the statement shows is there: what lacks one is the value that an
  // assignment without Set asks an object for.
  std::wstring target = ScriptText::assigned_name(text_.line(line));
  if (!target.empty() && !uncertain) {
    return description + L": without Set, " + target +
           L" = asks the object for its default value, which it has none of (Set " + target +
           L" = ... keeps the object itself)";
  }
  return description;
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
  if (compiling) return description.empty() ? engine_error_description(code, true, false) : description;
  if (code == E_FAIL && description.empty()) {
    // The engine gives a bare failure for an undeclared name under Option Explicit and for
    // a member of a variable that holds no object, and says which in neither case.
    std::wstring name = undeclared_name(line);
    if (!name.empty()) return L"Variable is undefined: " + name;
    name = no_object_named(line);
    if (!name.empty()) return L"Object required: " + name;
  }
  if (description.empty()) description = engine_error_description(code, false, text_.explicit_names());
  if (!is_missing_member(code) && !is_unbuilt_member(code)) return description;
  // Reading a name nothing declares under Option Explicit is also "not supported".
  if (is_missing_member(code)) {
    std::wstring name = undeclared_name(line);
    if (!name.empty()) return L"Variable is undefined: " + name;
  }
  return describe_member(code, description, line);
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
