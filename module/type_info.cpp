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

}  // namespace kz
