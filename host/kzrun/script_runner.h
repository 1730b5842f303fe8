#pragma once
// Runs one script file through the system's VBScript engine, with the WScript and
// Host objects, the event connections the script makes and the blocks it allocates.
#include "host/kzrun/event_connections.h"
#include "host/kzrun/object_catalog.h"
#include "host/kzrun/run_outcome.h"
#include "host/kzrun/script_blocks.h"
#include "host/kzrun/script_command.h"
#include "host/kzrun/script_site.h"

namespace kzrun {

class ScriptRunner {
 public:
  ScriptRunner(const ScriptCommand& command, ObjectCatalog& catalog, HostRuntime& runtime)
      : command_(command), catalog_(catalog), blocks_(runtime) {}

  // The process exit code: Quit's code, 0 at the end of the script, 1 after an error.
  int run();

 private:
  HRESULT execute(IActiveScript* engine, const std::wstring& text);
  // Gives the engine its site and the objects the script sees by name.
  HRESULT prepare(IActiveScript* engine, IActiveScriptParse* parser, const ScriptSite::NamedItems& items);

  const ScriptCommand& command_;
  ObjectCatalog& catalog_;
  EventConnections connections_;
  RunOutcome outcome_;
  ScriptBlocks blocks_;
};

}  // namespace kzrun
