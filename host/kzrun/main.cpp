// kzrun [options] SCRIPT [ARGS...] [-- ARGS...]: runs a VBScript application against the module that
// lies beside the program.
#include <windows.h>
#include <shellapi.h>
#include <string>
#include <vector>

#include "host/kzrun/console_output.h"
#include "host/kzrun/error_text.h"
#include "host/kzrun/looks.h"
#include "host/kzrun/object_catalog.h"
#include "host/kzrun/offered_style.h"
#include "host/kzrun/run_deadline.h"
#include "host/kzrun/run_verdict.h"
#include "host/kzrun/script_command.h"
#include "host/kzrun/script_runner.h"
#include "host/runtime/runtime.h"

namespace {

std::vector<std::wstring> program_arguments() {
  int count = 0;
  LPWSTR* argv = CommandLineToArgvW(GetCommandLineW(), &count);
  std::vector<std::wstring> arguments(argv, argv + (argv ? count : 0));
  LocalFree(argv);
  return arguments;
}

// A file of the reference host, beside the runner.
std::wstring beside_runner(const WCHAR* name) {
  WCHAR path[MAX_PATH];
  DWORD n = GetModuleFileNameW(nullptr, path, MAX_PATH);
  std::wstring folder(path, n);
  return folder.substr(0, folder.find_last_of(L"\\/") + 1) + name;
}

std::wstring module_path() { return beside_runner(L"kzcore.dll"); }

int run(const kzrun::ScriptCommand& command) {
  // Outlives the module, which may ask for its display style at any time.
  kzrun::OfferedStyle style;
  if (command.style() >= 0) {
    std::wstring why = style.offer(command.style(), beside_runner(L"kzcontext.dll"));
    if (!why.empty()) {
      kzrun::write_error_line(L"kzrun: --style: " + why);
      return 1;
    }
  }
  kzrun::RunDeadline deadline(command);
  kzhost::Runtime* runtime = kzhost::Runtime::Create();
  if (!runtime) return 1;
  int code = 1;
  HRESULT hr = runtime->load_module(module_path().c_str());
  if (FAILED(hr)) {
    kzrun::write_error_line(L"kzrun: cannot load " + module_path() + L": " + kzrun::error_description(hr));
  } else {
    // The host's own controls (the input box's label and buttons) come with the runner;
    // without them only the classes that need them fail.
    runtime->load_module(beside_runner(L"kzstandincontrols.dll").c_str());
    kzrun::ObjectCatalog catalog(*runtime);
    code = kzrun::ScriptRunner(command, catalog, *runtime, deadline).run();
  }
  runtime->Release();
  return code;
}

int run_command() {
  kzrun::ScriptCommand command;
  switch (command.parse(program_arguments())) {
    case kzrun::ScriptCommand::Request::Help: kzrun::write_output_line(kzrun::ScriptCommand::help()); return 0;
    case kzrun::ScriptCommand::Request::Styles: {
      std::wstring table = kzrun::look_table();
      kzrun::write_output_line(table.substr(0, table.size() - 1));
      return 0;
    }
    case kzrun::ScriptCommand::Request::Mistake:
      // One line, so that it stays whole in a log.
      kzrun::write_error_line(L"kzrun: " + command.mistake() + L"; " + kzrun::ScriptCommand::usage() +
                              L" (kzrun --help says more)");
      return 2;
    case kzrun::ScriptCommand::Request::Run: break;
  }
  if (FAILED(OleInitialize(nullptr))) return 1;
  int code = run(command);
  OleUninitialize();
  return code;
}

}  // namespace

int main() {
  int code = run_command();
  kzrun::report_verdict(code);
  return code;
}
