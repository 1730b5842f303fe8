/*
 * Turns the enumeration constants of type libraries into names a script can read through
 * IDispatch. Loading a library appends each new value to values_ and records its id in ids_;
 * GetIDsOfNames then maps a name to that id, and Invoke copies the value out. Names are hidden
 * after the libraries are added, because hide() only removes what is already there. The end
 * statement has an id of its own, and invoking it sets the caller's flag.
 */
#include "host/kzrun/script_constants.h"

#include <cwctype>

namespace kzrun {

namespace {

constexpr DISPID kEndId = 0x7FFF0000;  // above every constant's id

// Names are stored and looked up in this form, which makes them case-insensitive as VBScript names
// are.
std::wstring lower(const wchar_t* text, size_t length) {
  std::wstring result(text, length);
  for (wchar_t& c : result) c = static_cast<wchar_t>(towlower(c));
  return result;
}

}  // namespace

const wchar_t* const ScriptConstants::kEndStatement = L"KZRun_EndOfScript";

ScriptConstants::~ScriptConstants() {
  for (VARIANT& v : values_) VariantClear(&v);
}

HRESULT ScriptConstants::add_library_of(const std::wstring& path) {
  kz::Ref<ITypeLib> library;
  HRESULT hr = LoadTypeLibEx(path.c_str(), REGKIND_NONE, library.put());
  if (SUCCEEDED(hr)) add_library(library.get());
  return hr;
}

// Only the name goes. The value stays in values_, since removing it would shift the ids of the
// constants after it.
void ScriptConstants::hide(const std::wstring& name) { ids_.erase(lower(name.data(), name.size())); }

void ScriptConstants::add_library(ITypeLib* library) {
  UINT count = library->GetTypeInfoCount();
  for (UINT i = 0; i < count; ++i) {
    TYPEKIND kind;
    // A type that cannot be read is skipped, so the library's other enumerations still load.
    if (FAILED(library->GetTypeInfoType(i, &kind)) || kind != TKIND_ENUM) continue;
    kz::Ref<ITypeInfo> info;
    if (FAILED(library->GetTypeInfo(i, info.put()))) continue;
    TYPEATTR* attributes = nullptr;
    if (FAILED(info->GetTypeAttr(&attributes))) continue;
    add_enumeration(info.get(), *attributes);
    info->ReleaseTypeAttr(attributes);
  }
}

void ScriptConstants::add_enumeration(ITypeInfo* info, const TYPEATTR& attributes) {
  for (UINT v = 0; v < attributes.cVars; ++v) {
    VARDESC* description = nullptr;
    if (FAILED(info->GetVarDesc(v, &description))) continue;
    BSTR name = nullptr;
    UINT found = 0;
    if (description->varkind == VAR_CONST && SUCCEEDED(info->GetNames(description->memid, &name, 1, &found)) &&
        found == 1) {
      std::wstring key = lower(name, SysStringLen(name));
      VARIANT value;
      VariantInit(&value);
      if (ids_.find(key) == ids_.end() && SUCCEEDED(VariantCopy(&value, description->lpvarValue))) {
        values_.push_back(value);
        // The size after the push is the index plus one: the first constant gets id 1 and sits at
        // values_[0]. Id 0 stays unused, as it means an object's default member.
        ids_[key] = static_cast<DISPID>(values_.size());
      }
    }
    SysFreeString(name);
    info->ReleaseVarDesc(description);
  }
}

HRESULT ScriptConstants::GetTypeInfoCount(UINT* count) {
  if (!count) return E_POINTER;
  *count = 0;
  return S_OK;
}

HRESULT ScriptConstants::GetTypeInfo(UINT, LCID, ITypeInfo** result) {
  if (result) *result = nullptr;
  return TYPE_E_ELEMENTNOTFOUND;
}

// Only the first name is looked up. Further names would be named arguments, which a constant does
// not have, so they stay DISPID_UNKNOWN and the call fails.
HRESULT ScriptConstants::GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID, DISPID* ids) {
  if (!names || !ids || count == 0) return E_POINTER;
  for (UINT i = 0; i < count; ++i) ids[i] = DISPID_UNKNOWN;
  if (_wcsicmp(names[0], kEndStatement) == 0) {
    ids[0] = kEndId;
    return count == 1 ? S_OK : DISP_E_UNKNOWNNAME;
  }
  auto it = ids_.find(lower(names[0], wcslen(names[0])));
  if (it == ids_.end()) return DISP_E_UNKNOWNNAME;
  ids[0] = it->second;
  return count == 1 ? S_OK : DISP_E_UNKNOWNNAME;
}

HRESULT ScriptConstants::Invoke(DISPID member, REFIID, LCID, WORD flags, DISPPARAMS* params, VARIANT* result,
                                EXCEPINFO*, UINT*) {
  // A constant takes no arguments, and no value: assigning to it is refused.
  if (params && params->cArgs > 0) {
    return (flags & (DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF)) ? E_ACCESSDENIED : DISP_E_BADPARAMCOUNT;
  }
  if (member == kEndId) {
    *body_ended_ = true;
    return S_OK;
  }
  // Keeps the index below in range: with three values, ids 1 to 3 pass, while 0 and DISPID_UNKNOWN
  // (-1) do not.
  if (member < 1 || static_cast<size_t>(member) > values_.size()) return DISP_E_MEMBERNOTFOUND;
  if (!(flags & (DISPATCH_PROPERTYGET | DISPATCH_METHOD))) return DISP_E_MEMBERNOTFOUND;
  if (!result) return S_OK;
  // VariantCopy clears its target first, so a result the caller left uninitialised has to be made
  // empty before it.
  VariantInit(result);
  return VariantCopy(result, &values_[static_cast<size_t>(member - 1)]);
}

}  // namespace kzrun
