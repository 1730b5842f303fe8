/*
 * Uses the module's own type library to describe its interfaces and the variant types of their
 * members' parameters. type_info_of supplies the description of one interface; MemberTypes finds a
 * function in such a description and turns declared parameter types into VARTYPE values. A find
 * must succeed before variant_type or pointed_type is called, since both read the description it
 * stored.
 */
#include "module/type_info.h"

#include "module/module.h"

namespace kz {

namespace {

// Read once per process from the module's own resources.
ITypeLib* module_type_library() {
  // A failed load is kept as null too and is not tried again.
  static ITypeLib* library = [] {
    WCHAR path[MAX_PATH];
    ITypeLib* lib = nullptr;
    if (GetModuleFileNameW(module_instance(), path, MAX_PATH)) LoadTypeLibEx(path, REGKIND_NONE, &lib);
    return lib;
  }();
  return library;
}

// Swaps the dispatch half of a dual interface for its vtable half, which index -1 names. It takes
// over the caller's reference to info: that is released when the other half is returned, and info
// itself comes back when there is nothing to swap or a step fails.
ITypeInfo* interface_part(ITypeInfo* info) {
  TYPEATTR* attr = nullptr;
  if (FAILED(info->GetTypeAttr(&attr))) return info;
  bool dual = attr->typekind == TKIND_DISPATCH && (attr->wTypeFlags & TYPEFLAG_FDUAL);
  info->ReleaseTypeAttr(attr);
  HREFTYPE ref = 0;
  ITypeInfo* part = nullptr;
  if (dual && SUCCEEDED(info->GetRefTypeOfImplType(-1, &ref)) && SUCCEEDED(info->GetRefTypeInfo(ref, &part))) {
    info->Release();
    return part;
  }
  return info;
}

}  // namespace

ITypeInfo* type_info_of(REFIID iid) {
  ITypeLib* library = module_type_library();
  ITypeInfo* info = nullptr;
  if (!library || FAILED(library->GetTypeInfoOfGuid(iid, &info))) return nullptr;
  return interface_part(info);
}

MemberTypes::~MemberTypes() {
  // The description must go back to the type info that gave it, before that type info is released.
  if (desc_) info_->ReleaseFuncDesc(desc_);
  if (info_) info_->Release();
}

HRESULT MemberTypes::find(ITypeInfo* info, const WCHAR* name, WORD invokeKind) {
  MEMBERID id = 0;
  LPOLESTR names[] = {const_cast<LPOLESTR>(name)};
  HRESULT hr = info->GetIDsOfNames(names, 1, &id);
  return FAILED(hr) ? hr : find(info, id, invokeKind);
}

HRESULT MemberTypes::find(ITypeInfo* info, MEMBERID id, WORD flags) {
  TYPEATTR* attr = nullptr;
  HRESULT hr = info->GetTypeAttr(&attr);
  if (FAILED(hr)) return hr;
  WORD functions = attr->cFuncs;
  bool derived = attr->typekind == TKIND_INTERFACE && attr->cImplTypes > 0;
  info->ReleaseTypeAttr(attr);
  for (WORD i = 0; i < functions; ++i) {
    FUNCDESC* desc = nullptr;
    if (FAILED(info->GetFuncDesc(i, &desc))) continue;
    // A property's get and put share one id, so the kind of call must match too.
    if (desc->memid == id && (desc->invkind & flags)) {
      info->AddRef();
      // This may be a base of the interface first asked. The type references in desc belong to
      // this type info, which resolve later asks about them.
      info_ = info;
      desc_ = desc;
      return S_OK;
    }
    info->ReleaseFuncDesc(desc);
  }
  // An interface lists only its own functions; what it inherits is described by
  // the interface it derives from (ICanvas2's GetClipRect is ICanvas's).
  HREFTYPE ref = 0;
  ITypeInfo* base = nullptr;
  if (!derived || FAILED(info->GetRefTypeOfImplType(0, &ref)) || FAILED(info->GetRefTypeInfo(ref, &base))) {
    return DISP_E_MEMBERNOTFOUND;
  }
  hr = find(base, id, flags);
  base->Release();
  return hr;
}

VARTYPE MemberTypes::resolve(const TYPEDESC& type) const {
  if (type.vt == VT_PTR) {
    // A pointer to an interface is the interface itself; any other pointer is by reference.
    VARTYPE pointed = resolve(*type.lptdesc);
    // A long* gives VT_BYREF | VT_I4. For a dual interface, one pointer level gives VT_DISPATCH,
    // while two give VT_BYREF | VT_DISPATCH, because the outer pointer then points to a VT_PTR and
    // not to a VT_USERDEFINED.
    return (pointed == VT_DISPATCH || pointed == VT_UNKNOWN) && type.lptdesc->vt == VT_USERDEFINED
               ? pointed
               : static_cast<VARTYPE>(VT_BYREF | pointed);
  }
  if (type.vt != VT_USERDEFINED) return type.vt;
  ITypeInfo* ref = nullptr;
  if (FAILED(info_->GetRefTypeInfo(type.hreftype, &ref))) return VT_UNKNOWN;
  TYPEATTR* attr = nullptr;
  VARTYPE vt = VT_UNKNOWN;
  if (SUCCEEDED(ref->GetTypeAttr(&attr))) {
    switch (attr->typekind) {
      case TKIND_ENUM: vt = VT_I4; break;
      case TKIND_ALIAS: vt = resolve(attr->tdescAlias); break;
      case TKIND_DISPATCH: vt = VT_DISPATCH; break;
      case TKIND_INTERFACE:
        vt = (attr->wTypeFlags & TYPEFLAG_FDUAL) ? VARTYPE(VT_DISPATCH) : VARTYPE(VT_UNKNOWN);
        break;
      default: break;
    }
    ref->ReleaseTypeAttr(attr);
  }
  ref->Release();
  return vt;
}

VARTYPE MemberTypes::variant_type(size_t index) const { return resolve(desc_->lprgelemdescParam[index].tdesc); }

// A long* parameter gives VT_I4; VT_EMPTY marks one that is not by reference.
VARTYPE MemberTypes::pointed_type(size_t index) const {
  VARTYPE vt = variant_type(index);
  return (vt & VT_BYREF) ? static_cast<VARTYPE>(vt & ~VT_BYREF) : VARTYPE(VT_EMPTY);
}

}  // namespace kz
