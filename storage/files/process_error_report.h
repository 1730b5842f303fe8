#pragma once
// Reports to the error reporter that the process publishes for its modules.
#include <windows.h>

#include <string>

namespace kz {

// The name of the 4-byte block that holds the reporter's address: the process id in
// lower-case hexadecimal.
std::wstring error_reporter_block_name(DWORD processId);

// Does nothing when the process publishes no reporter.
void report_process_error(const WCHAR* source, HRESULT code, const std::wstring& description);

}  // namespace kz
