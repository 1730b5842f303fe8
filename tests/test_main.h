#pragma once
// The test programs' entry point waits at the end until every thread of the process has
// started (tests/test_main.cpp says why).

namespace kztest {

// False while another thread of the process has not yet reached the start of its own code.
bool every_thread_started();
// Waits until every_thread_started(), ten seconds at most.
void wait_for_starting_threads();

}  // namespace kztest
