/*
 * Builds the command line that runs kzrun.exe from the program folder on a script of the source
 * tree, passing every part through quoted separately, and returns what run_process collects within
 * the sixty-second limit.
 */
#include "tests/host/kzrun/script_process.h"

#include <windows.h>

namespace kztest {

namespace {

constexpr DWORD kScriptTimeoutMs = 60000;

}  // namespace

ScriptResult run_script(const std::wstring& script, const std::vector<std::wstring>& arguments) {
  return run_source_script(L"tests/host/kzrun/scripts/" + script, arguments);
}

ScriptResult run_source_script(const std::wstring& relative, const std::vector<std::wstring>& arguments) {
  std::wstring command = quoted(program_folder() + L"kzrun.exe") + L" " + quoted(source_path(relative));
  for (const std::wstring& argument : arguments) command += L" " + quoted(argument);
  return run_process(command, ErrorStream::Apart, kScriptTimeoutMs);
}

}  // namespace kztest
