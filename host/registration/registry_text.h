#pragma once
// The few registry writes that class registration needs, under HKEY_CLASSES_ROOT.
#include <windows.h>
#include <string>

namespace kzregister {

// Creates key (and its parents) and sets the string value name ("" for the default).
LSTATUS set_class_text(const std::wstring& key, const wchar_t* name, const std::wstring& value);
// Removes key with everything below it; a missing key is not an error.
LSTATUS remove_class_key(const std::wstring& key);

std::wstring guid_text(REFGUID guid);

}  // namespace kzregister
