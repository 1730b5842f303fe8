#pragma once
// Opening a file by the name an application gave.
#include <windows.h>

#include <string>

#include "kzcore.h"
#include "storage/files/file_handle.h"

namespace kz {

HRESULT disposition_of(KZFileModeConstants mode, FileDisposition* disposition);

// Resolves name and opens it; a file that cannot be opened is reported and gives E_FAIL.
HRESULT open_named_file(HostString* name, FileAccess access, FileDisposition disposition, FileHandle* file,
                        std::wstring* path);

// The resolved path of a name; E_INVALIDARG for a missing or empty name.
HRESULT resolved_name(HostString* name, std::wstring* path);

}  // namespace kz
