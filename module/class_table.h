#pragma once
// The classes the module registers with the host and creates by identifier. The top of the
// module (kzcore/class_table.cpp) gives the table; a test program may give one of its own.
#include <windows.h>
#include <unknwn.h>

namespace kz {

class Module;
using Creator = HRESULT (*)(Module* module, IUnknown* outer, REFIID iid, void** result);

struct ClassEntry {
  const CLSID& clsid;
  const WCHAR* name;
  Creator create;  // null while the class is not available on this platform
};

// In registration order.
const ClassEntry* class_table(size_t* count);
// The entry of clsid in that table, or null.
const ClassEntry* find_class(REFCLSID clsid);

}  // namespace kz
