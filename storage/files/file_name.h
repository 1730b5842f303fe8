#pragma once
// How a file or directory name given by an application becomes the path that is opened.
#include <string>
#include <string_view>

namespace kz {

// True for "\\server\share..." and for "X:\..." or "X:/...".
bool is_absolute_name(std::wstring_view name);

// Forward slashes become backslashes; an absolute name stays as it is; a name that
// starts with a backslash goes to the drive of base (its first two characters); any
// other name goes under base.
std::wstring resolve_file_name(std::wstring_view name, std::wstring_view base);

}  // namespace kz
