#pragma once
// What happens when a file cannot be opened.
#include <windows.h>

#include <string>

namespace kz {
class Module;
}

namespace kz {

inline constexpr WCHAR kCannotOpenTitle[] = L"Cannot open file";

// Reports the failure to the process's error reporter and gives E_FAIL.
HRESULT open_failed(const std::wstring& path);

// Inside the development environment a missing mapped file is usually one that was
// not deployed with the application, so the user is told before the failure.
HRESULT mapped_open_failed(Module* module, const std::wstring& path);

}  // namespace kz
