#pragma once
// Words for the failure codes a script run meets: the script language's own error
// numbers, the automation codes the engine passes on unchanged, then the system's
// message table.
#include <windows.h>
#include <string>

namespace kzrun {

// Never empty: a code nobody describes reads "error 0x80040200".
std::wstring error_description(HRESULT code);

// The description of an engine error that came with no words: a compilation error
// without a code is a syntax error; a run-time failure without a code under Option
// Explicit is a name that was never declared.
std::wstring engine_error_description(HRESULT code, bool compiling, bool explicitNames);

}  // namespace kzrun
