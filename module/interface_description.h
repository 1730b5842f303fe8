#pragma once
// What a call through IDispatch needs to know about an interface, read from its type
// information once per process: member ids by name and each member's parameters, for its
// own members and those it inherits. Script engines ask for the id of a name before every
// call, and the type information answers both questions by walking every member,
// comparing names and copying descriptions on the heap.
#include <windows.h>
#include <ole2.h>

#include <string>
#include <vector>

namespace kz {

struct ParameterDescription {
  // The variant type that carries the parameter: pointers become by-reference types,
  // enumerations long, interfaces IDispatch or IUnknown.
  VARTYPE variant_type;
  USHORT flags;  // PARAMFLAG_FIN, PARAMFLAG_FOUT, PARAMFLAG_FRETVAL ...
  std::wstring name;

  // For a by-reference parameter, the type it points at (VT_EMPTY otherwise).
  VARTYPE pointed_type() const {
    return (variant_type & VT_BYREF) ? static_cast<VARTYPE>(variant_type & ~VT_BYREF) : VARTYPE(VT_EMPTY);
  }
};

struct MemberDescription {
  MEMBERID id;
  WORD kind;  // INVOKE_FUNC, INVOKE_PROPERTYGET, INVOKE_PROPERTYPUT or INVOKE_PROPERTYPUTREF
  std::wstring name;
  std::wstring interface_name;  // the interface that declares it (ICanvas for ICanvas2's GetClipRect)
  std::vector<ParameterDescription> parameters;
};

class InterfaceDescription {
 public:
  // Reads info and the interfaces it derives from.
  explicit InterfaceDescription(ITypeInfo* info);

  // The member id of name, compared regardless of ASCII case; false when no member has
  // that name as written (the type information has the last word on other spellings).
  bool find_id(const WCHAR* name, MEMBERID* id) const;
  // The first member with id whose kind is among kinds (DISPATCH_* flags), the interface's
  // own before inherited ones, as the type information orders them; null when none.
  const MemberDescription* find(MEMBERID id, WORD kinds) const;

 private:
  struct Name {
    std::wstring folded;
    MEMBERID id;
  };
  HRESULT read(ITypeInfo* info);
  void add_name(const std::wstring& name, MEMBERID id);

  std::vector<Name> names_;                 // sorted by folded name
  std::vector<MemberDescription> members_;  // sorted by id, declaration order kept within one id
};

// The description of the interface iid of the module's type library, read the first time
// it is asked for and kept for the life of the process; null when the library cannot be read
// or does not describe iid.
const InterfaceDescription* description_of(REFIID iid);

}  // namespace kz
