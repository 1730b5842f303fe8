#pragma once
// Runs one script file through the system's VBScript engine, with the WScript
// object and the event connections the script makes.
#include "host/kzrun/event_connections.h"
#include "host/kzrun/object_catalog.h"
#include "host/kzrun/run_outcome.h"
#include "host/kzrun/script_command.h"

namespace kzrun {

class ScriptRunner {
 public:
  ScriptRunner(const ScriptCommand& command, ObjectCatalog& catalog) : command_(command), catalog_(catalog) {}

  // The process exit code: Quit's code, 0 at the end of the script, 1 after an error.
  int run();

 private:
  HRESULT execute(IActiveScript* engine, const std::wstring& text);

  const ScriptCommand& command_;
  ObjectCatalog& catalog_;
  EventConnections connections_;
  RunOutcome outcome_;
};

}  // namespace kzrun
