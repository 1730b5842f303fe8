#pragma once
// The run-time's own registry key (HKEY_LOCAL_MACHINE\SOFTWARE\Quorvex): where the installation
// keeps its folder and its component library.
#include <windows.h>

#include <optional>
#include <string>

namespace kz {

enum class RegistryText { Plain, PlainOrExpandable };

// A text value of the key as it is stored (not expanded); none when the key or the value
// is missing, is not text of the kinds asked for, or is longer than max_bytes.
std::optional<std::wstring> runtime_key_text(const WCHAR* name, RegistryText kinds, DWORD max_bytes);

}  // namespace kz
