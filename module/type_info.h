#pragma once
// The module's own type library and what its descriptions say about a member.
#include <windows.h>
#include <ole2.h>

namespace kz {

// New reference to the type information of iid (for a dual interface, its interface
// part, whose Invoke calls the vtable); null when the library cannot be read.
ITypeInfo* type_info_of(REFIID iid);

// The description of one member of an interface.
class MemberTypes {
 public:
  MemberTypes() = default;
  ~MemberTypes();
  MemberTypes(const MemberTypes&) = delete;
  MemberTypes& operator=(const MemberTypes&) = delete;

  HRESULT find(ITypeInfo* info, const WCHAR* name, WORD invokeKind);
  HRESULT find(ITypeInfo* info, MEMBERID id, WORD flags);
  const FUNCDESC* desc() const { return desc_; }
  MEMBERID id() const { return desc_->memid; }
  // The variant type that carries parameter index: pointers become by-reference
  // types, enumerations long, interfaces IDispatch or IUnknown.
  VARTYPE variant_type(size_t index) const;
  // For a by-reference parameter, the type it points at (VT_EMPTY otherwise).
  VARTYPE pointed_type(size_t index) const;
  USHORT param_flags(size_t index) const { return desc_->lprgelemdescParam[index].paramdesc.wParamFlags; }

 private:
  VARTYPE resolve(const TYPEDESC& type) const;
  ITypeInfo* info_ = nullptr;
  FUNCDESC* desc_ = nullptr;
};

}  // namespace kz
