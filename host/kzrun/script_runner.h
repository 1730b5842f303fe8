#pragma once
// Runs one script file through the system's VBScript engine, with the WScript and
// Host objects, the type libraries' constants, the event connections the script makes
// and the blocks it allocates.
#include "host/kzrun/event_connections.h"
#include "host/kzrun/object_catalog.h"
#include "host/kzrun/run_deadline.h"
#include "host/kzrun/run_outcome.h"
#include "host/kzrun/script_blocks.h"
#include "host/kzrun/script_command.h"
#include "host/kzrun/script_site.h"
#include "host/kzrun/session_player.h"
#include "host/kzrun/session_recorder.h"
#include "host/kzrun/script_text.h"

namespace kzrun {

class ScriptRunner {
 public:
  ScriptRunner(const ScriptCommand& command, ObjectCatalog& catalog, HostRuntime& runtime, RunDeadline& deadline)
      : command_(command),
        catalog_(catalog),
        deadline_(deadline),
        connections_(outcome_),
        blocks_(runtime),
        recorder_(catalog),
        player_(catalog) {}

  // The process exit code: Quit's code, 0 when the script ran to its end, 1 otherwise.
  int run();

 private:
  HRESULT execute(IActiveScript* engine, const ScriptText& text);
  // Gives the engine its site and the objects the script sees by name.
  HRESULT prepare(IActiveScript* engine, IActiveScriptParse* parser, const ScriptSite::NamedItems& items,
                  const ScriptText& text);
  // --record and --replay; false (said on standard error) when either cannot start.
  bool start_session();
  // Reports a script the engine would stop reading early without a word; false when there is none.
  bool refuse_unreadable(const ScriptText& text);

  const ScriptCommand& command_;
  ObjectCatalog& catalog_;
  RunDeadline& deadline_;
  RunOutcome outcome_;
  EventConnections connections_;
  ScriptBlocks blocks_;
  SessionRecorder recorder_;
  SessionPlayer player_;
  kz::Ref<IDispatch> global_;
  bool body_ended_ = false;
};

}  // namespace kzrun
