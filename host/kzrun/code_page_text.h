#pragma once
// Text to and from the bytes of a code page (the script file's, the blocks' ANSI text).
#include <windows.h>
#include <string>

namespace kzrun {

// False when the bytes are not valid in the code page under flags (MB_ERR_INVALID_CHARS).
bool decode_text(UINT codePage, DWORD flags, const char* data, size_t size, std::wstring* text);
// Characters the ANSI code page lacks become its default character.
std::string encode_ansi(const wchar_t* text, size_t size);

}  // namespace kzrun
