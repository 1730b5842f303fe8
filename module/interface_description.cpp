#include "module/interface_description.h"

#include <algorithm>
#include <memory>
#include <mutex>
#include <utility>

#include "module/ref.h"
#include "module/type_info.h"
#include "module/unique.h"

namespace kz {

namespace {

WCHAR fold(WCHAR c) { return c >= L'A' && c <= L'Z' ? static_cast<WCHAR>(c - L'A' + L'a') : c; }

std::wstring folded(const std::wstring& name) {
  std::wstring result(name);
  for (WCHAR& c : result) c = fold(c);
  return result;
}

// Orders a folded name against a name as written. Only ASCII letters fold: a name that
// differs from every member otherwise is left to the type information.
int compare_folded(const std::wstring& stored, const WCHAR* query) {
  size_t i = 0;
  for (; i < stored.size() && query[i]; ++i) {
    WCHAR q = fold(query[i]);
    if (stored[i] != q) return stored[i] < q ? -1 : 1;
  }
  if (i < stored.size()) return 1;
  return query[i] ? -1 : 0;
}

VARTYPE variant_type_of(ITypeInfo* declaring, const TYPEDESC& type) {
  if (type.vt == VT_PTR) {
    // A pointer to an interface is the interface itself; any other pointer is by reference.
    VARTYPE pointed = variant_type_of(declaring, *type.lptdesc);
    return (pointed == VT_DISPATCH || pointed == VT_UNKNOWN) && type.lptdesc->vt == VT_USERDEFINED
               ? pointed
               : static_cast<VARTYPE>(VT_BYREF | pointed);
  }
  if (type.vt != VT_USERDEFINED) return type.vt;
  Ref<ITypeInfo> ref;
  if (FAILED(declaring->GetRefTypeInfo(type.hreftype, ref.put()))) return VT_UNKNOWN;
  TYPEATTR* attr = nullptr;
  VARTYPE vt = VT_UNKNOWN;
  if (SUCCEEDED(ref->GetTypeAttr(&attr))) {
    switch (attr->typekind) {
      case TKIND_ENUM: vt = VT_I4; break;
      case TKIND_ALIAS: vt = variant_type_of(ref.get(), attr->tdescAlias); break;
      case TKIND_DISPATCH: vt = VT_DISPATCH; break;
      case TKIND_INTERFACE:
        vt = (attr->wTypeFlags & TYPEFLAG_FDUAL) ? VARTYPE(VT_DISPATCH) : VARTYPE(VT_UNKNOWN);
        break;
      default: break;
    }
    ref->ReleaseTypeAttr(attr);
  }
  return vt;
}

std::wstring name_of(ITypeInfo* info, MEMBERID id) {
  UniqueBstr name;
  if (FAILED(info->GetDocumentation(id, name.put(), nullptr, nullptr, nullptr)) || !name) return {};
  return std::wstring(name.get(), SysStringLen(name.get()));
}

// The member and its parameters as the declaring interface describes them.
MemberDescription describe(ITypeInfo* declaring, const std::wstring& interface_name, const FUNCDESC& desc) {
  MemberDescription member{desc.memid, static_cast<WORD>(desc.invkind), {}, interface_name, {}};
  member.parameters.resize(static_cast<size_t>(desc.cParams));
  const UINT wanted = static_cast<UINT>(desc.cParams) + 1;
  std::vector<BSTR> names(wanted, nullptr);
  UINT got = 0;
  if (FAILED(declaring->GetNames(desc.memid, names.data(), wanted, &got))) got = 0;
  // The names are those of the member's first kind; a put's assigned value has none of its own.
  const UINT named = desc.invkind & (INVOKE_PROPERTYPUT | INVOKE_PROPERTYPUTREF) ? wanted - 1 : wanted;
  for (UINT i = 0; i < got; ++i) {
    UniqueBstr owned(names[i]);
    std::wstring text = owned ? std::wstring(owned.get(), SysStringLen(owned.get())) : std::wstring();
    if (i == 0) {
      member.name = std::move(text);
    } else if (i < named) {
      member.parameters[i - 1].name = std::move(text);
    }
  }
  for (SHORT p = 0; p < desc.cParams; ++p) {
    const ELEMDESC& param = desc.lprgelemdescParam[p];
    member.parameters[p].variant_type = variant_type_of(declaring, param.tdesc);
    member.parameters[p].flags = param.paramdesc.wParamFlags;
  }
  return member;
}

}  // namespace

InterfaceDescription::InterfaceDescription(ITypeInfo* info) {
  read(info);
  std::sort(names_.begin(), names_.end(), [](const Name& a, const Name& b) { return a.folded < b.folded; });
  std::stable_sort(members_.begin(), members_.end(),
                   [](const MemberDescription& a, const MemberDescription& b) { return a.id < b.id; });
}

void InterfaceDescription::add_name(const std::wstring& name, MEMBERID id) {
  std::wstring key = folded(name);
  // The first interface that has the name wins: the type information looks at the
  // interface's own members before those it inherits.
  for (const Name& known : names_) {
    if (known.folded == key) return;
  }
  names_.push_back({std::move(key), id});
}

HRESULT InterfaceDescription::read(ITypeInfo* info) {
  TYPEATTR* attr = nullptr;
  HRESULT hr = info->GetTypeAttr(&attr);
  if (FAILED(hr)) return hr;
  WORD functions = attr->cFuncs;
  bool derived = attr->typekind == TKIND_INTERFACE && attr->cImplTypes > 0;
  info->ReleaseTypeAttr(attr);
  const std::wstring interface_name = name_of(info, MEMBERID_NIL);
  for (WORD i = 0; i < functions; ++i) {
    FUNCDESC* desc = nullptr;
    if (FAILED(info->GetFuncDesc(i, &desc))) continue;
    // IUnknown's and IDispatch's own members are not the script's; the type information
    // still answers for them.
    if (!(desc->wFuncFlags & FUNCFLAG_FRESTRICTED)) {
      members_.push_back(describe(info, interface_name, *desc));
      add_name(members_.back().name, desc->memid);
    }
    info->ReleaseFuncDesc(desc);
  }
  // An interface lists only its own functions; what it inherits is described by the
  // interface it derives from (ICanvas2's GetClipRect is ICanvas's).
  HREFTYPE ref = 0;
  Ref<ITypeInfo> base;
  if (!derived || FAILED(info->GetRefTypeOfImplType(0, &ref)) || FAILED(info->GetRefTypeInfo(ref, base.put()))) {
    return S_OK;
  }
  return read(base.get());
}

bool InterfaceDescription::find_id(const WCHAR* name, MEMBERID* id) const {
  auto at = std::lower_bound(names_.begin(), names_.end(), name, [](const Name& entry, const WCHAR* query) {
    return compare_folded(entry.folded, query) < 0;
  });
  if (at == names_.end() || compare_folded(at->folded, name) != 0) return false;
  *id = at->id;
  return true;
}

const MemberDescription* InterfaceDescription::find(MEMBERID id, WORD kinds) const {
  auto at = std::lower_bound(members_.begin(), members_.end(), id,
                             [](const MemberDescription& member, MEMBERID wanted) { return member.id < wanted; });
  for (; at != members_.end() && at->id == id; ++at) {
    if (at->kind & kinds) return &*at;
  }
  return nullptr;
}

const InterfaceDescription* description_of(REFIID iid) {
  // Audio workers fire events too, so the first reading of an interface may race.
  static std::mutex lock;
  static std::vector<std::pair<IID, std::unique_ptr<InterfaceDescription>>> known;
  std::lock_guard<std::mutex> hold(lock);
  for (const auto& entry : known) {
    if (IsEqualIID(entry.first, iid)) return entry.second.get();
  }
  Ref<ITypeInfo> info(type_info_of(iid));
  std::unique_ptr<InterfaceDescription> description;
  if (info) description.reset(new (std::nothrow) InterfaceDescription(info.get()));
  known.emplace_back(iid, std::move(description));
  return known.back().second.get();
}

}  // namespace kz
