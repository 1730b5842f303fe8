#pragma once
// Which module serves a class: the "Module" value that registration writes under
// HKEY_CLASSES_ROOT\CLSID\{clsid}, the full path of the module DLL.
#include <windows.h>
#include <string>

namespace kzhost {

// CLASS_E_CLASSNOTAVAILABLE when the class names no module, REGDB_E_INVALIDVALUE when
// the value is not an absolute path (a bare name would be looked up along the search path).
HRESULT class_module_path(REFCLSID clsid, std::wstring* path);

bool is_absolute_path(const std::wstring& path);

}  // namespace kzhost
