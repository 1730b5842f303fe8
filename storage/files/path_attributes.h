#pragma once
// The Win32 attributes and last-write date of a path, as the file classes report them.
#include <windows.h>
#include <oleauto.h>

#include <string>

namespace kz {

HRESULT attribute_flag(const std::wstring& path, DWORD attribute, BYTE* result);
// Changes only the one attribute.
HRESULT set_attribute_flag(const std::wstring& path, DWORD attribute, BYTE flag);
// Local time, as an automation date.
HRESULT last_write_date(const std::wstring& path, DATE* result);

}  // namespace kz
