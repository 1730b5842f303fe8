#pragma once
// The few registry operations that class registration needs, under HKEY_CLASSES_ROOT.
#include <windows.h>
#include <string>

namespace kzregister {

// Creates key (and its parents) and sets the string value name ("" for the default).
LSTATUS set_class_text(const std::wstring& key, const wchar_t* name, const std::wstring& value);
// The string value name of key; false when either is missing.
bool get_class_text(const std::wstring& key, const wchar_t* name, std::wstring* value);
// Removes key with everything below it; a missing key is not an error.
LSTATUS remove_class_key(const std::wstring& key);
// Removes one value; a missing key or value is not an error.
LSTATUS remove_class_text(const std::wstring& key, const wchar_t* name);
// Removes key when it holds neither values nor subkeys; a missing key is not an error.
LSTATUS remove_empty_class_key(const std::wstring& key);

std::wstring guid_text(REFGUID guid);

}  // namespace kzregister
