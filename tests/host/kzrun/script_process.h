#pragma once
// Runs kzrun.exe on one of the test scripts as a separate process and collects what
// it wrote and how it ended.
#include <string>
#include <vector>

namespace kztest {

struct ScriptResult {
  unsigned long exit_code = 0;
  std::string output;  // standard output, UTF-8
  std::string errors;  // standard error, UTF-8
  bool finished = false;
};

// script: a file name in tests/host/kzrun/scripts.
ScriptResult run_script(const std::wstring& script, const std::vector<std::wstring>& arguments = {});
// relative: a script's path in the source tree, such as L"examples/notes.vbs".
ScriptResult run_source_script(const std::wstring& relative, const std::vector<std::wstring>& arguments = {});

}  // namespace kztest
