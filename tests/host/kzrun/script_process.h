#pragma once
// Runs kzrun.exe on one of the test scripts as a separate process and collects what
// it wrote and how it ended.
#include <string>
#include <vector>

#include "tests/test_process.h"

namespace kztest {

// Standard output and standard error apart, each UTF-8 as the runner writes them.
using ScriptResult = ProcessResult;

// script: a file name in tests/host/kzrun/scripts.
ScriptResult run_script(const std::wstring& script, const std::vector<std::wstring>& arguments = {});
// relative: a script's path in the source tree, such as L"examples/notes.vbs".
ScriptResult run_source_script(const std::wstring& relative, const std::vector<std::wstring>& arguments = {});

}  // namespace kztest
