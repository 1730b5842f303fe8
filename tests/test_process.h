#pragma once
// What test programs share for running other programs and finding files, with no header
// of the module: the class server's tests must not see one.
#include <windows.h>
#include <string>

namespace kztest {

// The folder of the running test program, where the build puts the module too.
std::wstring program_folder();
// A path of the source tree (KZ_SOURCE_DIR, a Unix path) as Wine shows it, on drive Z.
std::wstring source_path(const std::wstring& relative);
std::wstring quoted(const std::wstring& text);

// Where a program's standard error goes.
enum class ErrorStream { Apart, WithOutput };

struct ProcessResult {
  bool started = false;
  bool finished = false;  // false: it ran past the time allowed and was ended
  DWORD exit_code = 0;
  std::string output;  // standard output (and error, when merged), as written
  std::string errors;  // standard error, when apart
};
ProcessResult run_process(const std::wstring& commandLine, ErrorStream errors, DWORD timeoutMs);

// The registry's classes as the tests look at them.
bool class_key_exists(const std::wstring& key);
std::wstring class_text(const std::wstring& key, const wchar_t* name = nullptr);  // "(missing)" when absent
std::wstring guid_text(REFGUID guid);

}  // namespace kztest
