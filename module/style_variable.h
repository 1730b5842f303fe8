#pragma once
// The environment variable by which the run-time gives the module its display style when
// the application does not run deployed (the execution context's mode says which).
namespace kz {

inline constexpr wchar_t kStyleVariable[] = L"TesselStyle-{B7DB2790-410B-4A30-8CCD-FD0926200EBF}";

}  // namespace kz
