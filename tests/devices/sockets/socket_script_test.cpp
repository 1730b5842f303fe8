// Sockets in a script run by kzrun: the script's own sinks hear the poll's events.
#include <gtest/gtest.h>

#include "tests/host/kzrun/script_process.h"

namespace kztest {
namespace {

TEST(SocketScript, ADatagramIsReportedOnceToTheScriptAndReadWithItsSender) {
  ScriptResult result = run_source_script(L"tests/devices/sockets/scripts/socket_events.vbs");
  ASSERT_TRUE(result.finished) << "the script did not finish";
  EXPECT_EQ(0u, result.exit_code) << result.errors;
  EXPECT_EQ("5\nreadable 1\n5 hello 127.0.0.1 True\n8004C680\n", result.output);
  EXPECT_EQ("", result.errors);
}

}  // namespace
}  // namespace kztest
