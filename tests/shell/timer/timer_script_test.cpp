// Timers in a script run by kzrun: the script's own sinks hear Trigger.
#include <gtest/gtest.h>

#include "tests/host/kzrun/script_process.h"

namespace kztest {
namespace {

TEST(TimerScript, TriggerReachesScriptSinksWhileTheScriptSleepsOrLoops) {
  ScriptResult result = run_source_script(L"tests/shell/timer/scripts/timer_events.vbs");
  ASSERT_TRUE(result.finished) << "the script did not finish";
  EXPECT_EQ(0u, result.exit_code) << result.errors;
  EXPECT_EQ("0 False\nTrue True True\n3 True\n5 False\n", result.output);
  EXPECT_EQ("", result.errors);
}

}  // namespace
}  // namespace kztest
