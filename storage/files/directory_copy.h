#pragma once
// Copies a directory tree; Win32 copies only single files.
#include <windows.h>

#include <string>

namespace kz {

enum class ExistingFiles { Keep, Overwrite };

// E_INVALIDARG when destination lies inside source (the copy would never end);
// E_FAIL at the first entry that cannot be copied.
HRESULT copy_directory(const std::wstring& source, const std::wstring& destination, ExistingFiles existing);

}  // namespace kz
