#pragma once
// The module's own type library.
#include <windows.h>
#include <ole2.h>

namespace kz {

// New reference to the type information of iid (for a dual interface, its interface
// part, whose Invoke calls the vtable); null when the library cannot be read.
ITypeInfo* type_info_of(REFIID iid);

}  // namespace kz
