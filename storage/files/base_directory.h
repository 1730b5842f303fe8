#pragma once
// The directory that relative file names start from.
#include <string>

namespace kz {

// The name of the variable in which the development environment's add-in publishes
// the address of its extensibility object.
inline constexpr wchar_t kDevelopmentEnvironmentVariable[] = L"VBInstance-{7389F336-47BB-4371-A80D-439A94AF1930}";

// The directory of the active project when running inside the development
// environment, otherwise the process's current directory.
std::wstring base_directory();

// The path a name opens, resolved against base_directory().
std::wstring resolved_path(const std::wstring& name);

}  // namespace kz
