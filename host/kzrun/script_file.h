#pragma once
// The text of a script file: UTF-16 or UTF-8 with a byte-order mark, UTF-8 without
// one when it decodes as such, and otherwise the system's ANSI code page.
#include <string>

namespace kzrun {

// Empty error on success; otherwise why the file could not be read.
std::wstring read_script_file(const std::wstring& path, std::wstring* text);

}  // namespace kzrun
